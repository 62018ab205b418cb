// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group boxes of the editor windows. A class of their own so that their accessible object is
// ours (accessibility.h): Qt's own would list each spinner beside its edit.

#include <QGroupBox>

namespace kvn::ui {

class GroupFrame : public QGroupBox {
  Q_OBJECT
 public:
  GroupFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}
};

}  // namespace kvn::ui
