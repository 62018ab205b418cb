#include "toolkit/entry_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kvn::ui {

EntryList::EntryList(QWidget* parent, const QString& objectName) : QListWidget(parent) {
  setObjectName(objectName);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void EntryList::addEntry(const QString& text) {
  auto* item = new QListWidgetItem(text, this);
  item->setSizeHint(QSize(0, 13));
}

void EntryList::mouseReleaseEvent(QMouseEvent* e) {
  QListWidget::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) emit entryClicked();
}

void EntryList::keyPressEvent(QKeyEvent* e) {
  const int before = currentRow();
  QListWidget::keyPressEvent(e);
  if (currentRow() != before) emit entryClicked();
}

}  // namespace kvn::ui
