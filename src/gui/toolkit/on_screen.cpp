// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/on_screen.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "gui/toolkit/app_filter.h"

namespace kvn::ui {

QPoint placeWithin(QRect available, QPoint wanted, QSize client, QMargins frame) {
  const QSize outer = client.grownBy(frame);
  if (outer.width() > available.width() || outer.height() > available.height())
    return available.topLeft();
  return {std::clamp(wanted.x(), available.left(),
                     available.left() + available.width() - outer.width()),
          std::clamp(wanted.y(), available.top(),
                     available.top() + available.height() - outer.height())};
}

QSize scrolledClient(QSize client, QSize room, int scrollBar) {
  bool across = client.width() > room.width();
  bool down = client.height() > room.height();
  // One scroll bar narrows the room the other way, and may call for the other.
  if (down && !across) across = client.width() + scrollBar > room.width();
  if (across && !down) down = client.height() + scrollBar > room.height();
  return {std::min(room.width(), client.width() + (down ? scrollBar : 0)),
          std::min(room.height(), client.height() + (across ? scrollBar : 0))};
}

namespace {

// A window not yet shown has no frame yet; the window manager gives it the frame it gives the
// windows already shown.
QMargins frameOf(const QWidget* w) {
  if (w->windowHandle() && !w->windowHandle()->frameMargins().isNull())
    return w->windowHandle()->frameMargins();
  QMargins widest;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (!other->isVisible() || !other->windowHandle()) continue;
    const QMargins m = other->windowHandle()->frameMargins();
    widest = QMargins(std::max(widest.left(), m.left()), std::max(widest.top(), m.top()),
                      std::max(widest.right(), m.right()), std::max(widest.bottom(), m.bottom()));
  }
  return widest;
}

const QScreen* screenOf(const QWidget* w) {
  if (const QScreen* s = QGuiApplication::screenAt(w->geometry().center())) return s;
  return w->screen();
}

}  // namespace

QSize clientRoom(const QWidget* w) {
  const QScreen* screen = screenOf(w);
  if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  return screen->availableGeometry().size().shrunkBy(frameOf(w));
}

namespace {

class OnScreen : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    // Menus and tool tips Qt places on the screen itself.
    if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) return false;
    const QScreen* screen = screenOf(w);
    if (!screen) return false;
    // The client's place is set, not the frame's: Qt takes a move() of a window that the window
    // manager has not framed yet as the client's.
    const QMargins frame = frameOf(w);
    const QPoint wanted = w->frameGeometry().topLeft();
    const QPoint place = placeWithin(screen->availableGeometry(), wanted, w->size(), frame);
    if (place != wanted)
      w->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), w->size()));
    return false;
  }
};

}  // namespace

void keepWindowsOnScreen() {
  filterApplicationWith<OnScreen>();
}

}  // namespace kvn::ui
