// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows open wholly on the screen, whatever the scale and the screen's size: the places our
// windows are given suit a screen of the size they were drawn for.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kvn::ui {

// Where a window whose frame, `frame` around a client of `client`, would stand at `wanted` (the
// frame's top left) goes within `available`: moved in past any edge it would cross, and to the
// available area's top left where it is wider or taller than the area.
QPoint placeWithin(QRect available, QPoint wanted, QSize client, QMargins frame);

// From now on every top-level window of the program is moved onto its screen's available area as
// it is shown.
void keepWindowsOnScreen();

}  // namespace kvn::ui
