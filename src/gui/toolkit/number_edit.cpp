// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/number_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QValidator>
#include <algorithm>

#include "gui/toolkit/up_down.h"

namespace kvn::ui {

// Qt runs the validator after every change, the user's and the program's alike, with the new text
// only; the edit tells it which changes are the program's and what the text was before. A change
// replaces one run of the old text by a run of new characters: what the user adds is kept as far
// as the limit leaves room beside the characters that stay.
class NumberEdit::TypedLimit : public QValidator {
 public:
  explicit TypedLimit(NumberEdit* edit) : QValidator(edit), edit_(edit) {}

  State validate(QString& text, int& pos) const override {
    const QString& before = edit_->accepted_;
    if (edit_->fromProgram_ || edit_->limit_ <= 0 || text.size() <= edit_->limit_)
      return Acceptable;
    const qsizetype shorter = std::min(before.size(), text.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == text[head]) ++head;
    qsizetype tail = 0;
    while (head + tail < shorter &&
           before[before.size() - 1 - tail] == text[text.size() - 1 - tail]) {
      ++tail;
    }
    const qsizetype added = text.size() - head - tail;
    const qsizetype room = std::max<qsizetype>(0, edit_->limit_ - (head + tail));
    if (added > room) {
      text.remove(head + room, added - room);
      pos = static_cast<int>(head + room);
    }
    return Acceptable;
  }

 private:
  NumberEdit* edit_;
};

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

void NumberEdit::setTypedLimit(int limit) {
  limit_ = limit;
  if (limit > 0 && !validator()) setValidator(new TypedLimit(this));
}

void NumberEdit::setText(const QString& text) {
  const QScopedValueRollback program(fromProgram_, true);
  QLineEdit::setText(text);
  // A Windows edit without the focus shows the start of its text: a number wider than the edit
  // must read as its first digits, never as its last ones (4294967295 as "67295"). The edit that
  // has its window's focus, or gets it back when the window is active again, keeps its cursor.
  if (window()->focusWidget() != this) home(false);
}

QLabel* NumberEdit::addCaption(const QString& text) {
  auto* label = new QLabel(text, parentWidget());
  label->setObjectName(objectName() + QStringLiteral("Label"));
  label->setBuddy(this);
  label->adjustSize();
  label->move(x() - 3 - label->width(), y() + (height() - label->height()) / 2);
  label->setEnabled(isEnabled());
  caption_ = label;
  return label;
}

void NumberEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange && caption_) caption_->setEnabled(isEnabled());
}

void NumberEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  // Left for another control, it shows the start of its text as well.
  home(false);
  const QWidget* next = QApplication::focusWidget();
  if (next && next != this && next->window() == window()) emit exited();
}

void NumberEdit::keyPressEvent(QKeyEvent* e) {
  if (upDown_ && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    if (upDown_->isEnabled()) upDown_->step(e->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

}  // namespace kvn::ui
