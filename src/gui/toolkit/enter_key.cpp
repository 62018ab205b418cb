// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/enter_key.h"

#include <QKeyEvent>
#include <QPushButton>

#include "gui/toolkit/app_filter.h"
#include "gui/toolkit/form.h"

namespace kvn::ui {

namespace {

class EnterToForm : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = static_cast<QWidget*>(o);
    auto* form = qobject_cast<Form*>(w->window());
    // A focused push button takes Enter itself.
    if (!form || w == form || qobject_cast<QPushButton*>(w)) return false;
    // The form ignores the key when it has no default button to press.
    key->accept();
    QCoreApplication::sendEvent(form, key);
    return key->isAccepted();
  }
};

}  // namespace

void sendEnterToForms() {
  filterApplicationWith<EnterToForm>();
}

}  // namespace kvn::ui
