// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive technology (AT-SPI on Linux, UI Automation on Windows) reads of our widgets:
// each numeric field is one spin button with its value, range and step, the editor windows are
// windows, their status panels a status bar.

#include <QString>

namespace kvn::ui {

// Installs the accessible objects of our own widgets. Call once, after the QApplication exists.
void installAccessibility();

// A caption as a screen reader says it: without its accelerator marks.
QString spokenText(const QString& caption);

}  // namespace kvn::ui
