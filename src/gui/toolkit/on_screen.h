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

// The client of a window that scrolls a client of `client` where `room` is too small for it:
// `client` itself where it fits, otherwise as much of it as fits with the scroll bars (each
// `scrollBar` thick) it then needs.
QSize scrolledClient(QSize client, QSize room, int scrollBar);

// The room a client of `w` has on the available area of the screen it opens on, inside the frame
// the window manager gives it.
QSize clientRoom(const QWidget* w);

// From now on every top-level window of the program is moved onto its screen's available area as
// it is shown.
void keepWindowsOnScreen();

}  // namespace kvn::ui
