// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed-size window larger than the screen it opens on: its controls move onto a pane that
// scrolls inside the window, the window as large as the screen allows, and the pane follows the
// keyboard focus so that every control can be reached by Tab and by its accelerator.

#include <QScrollArea>
#include <QSize>
#include <QWidget>

namespace kvn::ui {

// The pane that holds the controls of a window that scrolls them.
class ClientPane : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};

class ClientArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit ClientArea(QWidget* window);
};

// Gives `window`, whose controls stand on a client of `client`, a client that fits in `room`:
// its own where it fits (the controls where they stand), otherwise one that scrolls them. A
// window once made to scroll keeps its pane, without scroll bars where the room is enough again.
void fitClient(QWidget* window, QSize client, QSize room);

}  // namespace kvn::ui
