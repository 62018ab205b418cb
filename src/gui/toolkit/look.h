// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace kvn::ui {

// Applies the program's look (style, selection colours, font) to the application once.
void applyLook();

// The faces the windows are drawn in, the first one found.
QStringList lookFaces();

}  // namespace kvn::ui
