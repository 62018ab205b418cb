// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar along the top of an editor window: panel 0 is 150 pixels wide, panel 1 is 400
// pixels wide with centred text.

#include <QLabel>
#include <QWidget>
#include <array>

namespace kvn::ui {

class StatusPanels : public QWidget {
  Q_OBJECT
 public:
  StatusPanels(QWidget* parent, const QString& objectName);
  // A change is announced to assistive technology as a change of the status bar's name.
  void setText(int panel, const QString& text);
  QString text(int panel) const { return panels_.at(panel)->text(); }

 private:
  std::array<QLabel*, 2> panels_{};
};

}  // namespace kvn::ui
