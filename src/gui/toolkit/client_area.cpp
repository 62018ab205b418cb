// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/client_area.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "gui/toolkit/on_screen.h"

namespace kvn::ui {

ClientArea::ClientArea(QWidget* window) : QScrollArea(window) {
  setObjectName(QStringLiteral("ClientArea"));
  setFrameShape(QFrame::NoFrame);
  // Tab passes the area by: the focus goes to the controls on its pane.
  setFocusPolicy(Qt::NoFocus);
  setWidget(new ClientPane);
  widget()->setObjectName(QStringLiteral("ClientPane"));
  // Scrolling by Tab alone would leave a control reached by its accelerator, by a click or by a
  // screen reader out of sight; and the whole control comes into sight, not only an edit's text
  // cursor as ensureWidgetVisible() would have it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !widget()->isAncestorOf(now)) return;
    const int margin = 8;
    // Of a control larger than the view, such as an entry list, its top left.
    const QRect place(now->mapTo(widget(), QPoint(0, 0)),
                      now->size().boundedTo(viewport()->size() - QSize(2 * margin, 2 * margin)));
    ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + margin,
                  place.height() / 2 + margin);
  });
}

void fitClient(QWidget* window, QSize client, QSize room) {
  auto* area = window->findChild<ClientArea*>(QString(), Qt::FindDirectChildrenOnly);
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
  const QSize fitted = scrolledClient(client, room, bar);
  if (!area) {
    if (fitted == client) {
      window->setFixedSize(client);
      return;
    }
    area = new ClientArea(window);
    QWidget* pane = area->widget();
    pane->setFixedSize(client);
    // The window stays the controls' window, so that their order for Tab stays as it was.
    for (QObject* o : window->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w == area || w->isWindow()) continue;
      const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
      const QPoint at = w->pos();
      w->setParent(pane);
      w->move(at);
      if (!hidden) w->show();
    }
    area->show();
  }
  window->setFixedSize(fitted);
  area->setGeometry(0, 0, fitted.width(), fitted.height());
}

}  // namespace kvn::ui
