// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/status_panels.h"

#include <QAccessible>

namespace kvn::ui {

StatusPanels::StatusPanels(QWidget* parent, const QString& objectName) : QWidget(parent) {
  setObjectName(objectName);
  setGeometry(0, 0, parent->width(), 19);
  const struct {
    int left, width;
    Qt::Alignment align;
  } layout[] = {{0, 150, Qt::AlignLeft | Qt::AlignVCenter}, {150, 400, Qt::AlignCenter}};
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* p = new QLabel(this);
    p->setObjectName(objectName + QStringLiteral("Panel%1").arg(i));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setGeometry(layout[i].left, 0, layout[i].width, 19);
    p->setAlignment(layout[i].align);
    p->setIndent(3);
    panels_[i] = p;
  }
}

void StatusPanels::setText(int panel, const QString& text) {
  QLabel* label = panels_.at(panel);
  if (label->text() == text) return;
  label->setText(text);
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace kvn::ui
