#include "toolkit/number_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include "toolkit/up_down.h"

namespace kvn::ui {

namespace {

// Qt applies a validator to typing and pasting but not to setText(), which is exactly the limit
// we need.
class LengthLimit : public QValidator {
 public:
  LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& text, int&) const override {
    return text.size() <= limit_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
};

}  // namespace

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {}

void NumberEdit::setTypedLimit(int limit) {
  setValidator(limit > 0 ? new LengthLimit(limit, this) : nullptr);
}

QLabel* NumberEdit::addCaption(const QString& text) {
  auto* label = new QLabel(text, parentWidget());
  label->setObjectName(objectName() + QStringLiteral("Label"));
  label->setBuddy(this);
  label->adjustSize();
  label->move(x() - 3 - label->width(), y() + (height() - label->height()) / 2);
  return label;
}

void NumberEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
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
