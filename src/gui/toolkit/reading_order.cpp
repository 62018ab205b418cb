// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/reading_order.h"

#include <algorithm>

namespace kvn::ui {

namespace {

bool takesTab(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) != 0;
}

bool holdsTabStops(const QWidget* w) {
  if (takesTab(w)) return true;
  const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::any_of(children.begin(), children.end(),
                     [](const QWidget* c) { return !c->isWindow() && holdsTabStops(c); });
}

// A window stands its groups in columns: a widget joins the column whose width it shares.
void orderByColumns(std::vector<QWidget*>& widgets) {
  std::sort(widgets.begin(), widgets.end(),
            [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  struct Column {
    int left, right;
    std::vector<QWidget*> widgets;
  };
  std::vector<Column> columns;
  for (QWidget* w : widgets) {
    auto it = std::find_if(columns.begin(), columns.end(), [w](const Column& c) {
      return w->x() <= c.right && w->geometry().right() >= c.left;
    });
    if (it == columns.end()) {
      columns.push_back({w->x(), w->geometry().right(), {w}});
    } else {
      it->right = std::max(it->right, w->geometry().right());
      it->widgets.push_back(w);
    }
  }
  widgets.clear();
  for (auto& c : columns) {
    std::stable_sort(c.widgets.begin(), c.widgets.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    widgets.insert(widgets.end(), c.widgets.begin(), c.widgets.end());
  }
}

// A group stands its controls in rows: a widget whose middle lies above the bottom of a row's
// first widget belongs to that row.
void orderByRows(std::vector<QWidget*>& widgets) {
  std::sort(widgets.begin(), widgets.end(),
            [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  auto row = widgets.begin();
  while (row != widgets.end()) {
    const int bottom = (*row)->geometry().bottom();
    auto end = std::find_if(row, widgets.end(), [bottom](const QWidget* w) {
      return w->geometry().center().y() > bottom;
    });
    std::stable_sort(row, end, [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    row = end;
  }
}

void collect(QWidget* container, bool columns, std::vector<QWidget*>& order) {
  std::vector<QWidget*> parts;
  for (auto* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isWindow() && holdsTabStops(w)) parts.push_back(w);
  }
  columns ? orderByColumns(parts) : orderByRows(parts);
  for (QWidget* w : parts) {
    if (takesTab(w)) {
      order.push_back(w);
    } else {
      collect(w, false, order);
    }
  }
}

}  // namespace

std::vector<QWidget*> readingOrder(QWidget* window) {
  std::vector<QWidget*> order;
  collect(window, true, order);
  return order;
}

void tabAsRead(QWidget* window) {
  const auto order = readingOrder(window);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace kvn::ui
