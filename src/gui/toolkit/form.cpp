// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/form.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>

#include "gui/toolkit/client_area.h"
#include "gui/toolkit/enter_key.h"
#include "gui/toolkit/error_report.h"
#include "gui/toolkit/hand_back.h"
#include "gui/toolkit/on_screen.h"

namespace kvn::ui {

namespace {

// Remembers which top-level window was active before the one being activated now. Qt activates a
// window again when a modal box over it closes and when the program regains focus; neither counts
// as an activation from another window of the program.
class ActivationTracker : public QObject {
 public:
  static ActivationTracker& instance() {
    static auto* tracker = [] {
      auto* t = new ActivationTracker;
      qApp->installEventFilter(t);
      return t;
    }();
    return *tracker;
  }

  // Whether the activation being delivered now comes from another non-modal window of the program.
  bool fromOtherWindow() const { return fromOtherWindow_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The user acting again ends any hand-back that the window system never completed, and a
    // window hidden takes no activation.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress ||
        (e->type() == QEvent::Hide && o == activationReturningTo())) {
      activationReturned();
    }
    if (e->type() == QEvent::WindowActivate && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow()) track(w);
    }
    return false;
  }

 private:
  void track(QWidget* w) {
    fromOtherWindow_ = false;
    // While a box is open, and while the activation goes back from a closed box to the window
    // below it, the window system may activate other windows of ours on the way (Windows picks the
    // next window in its order when a box disappears). The user has activated none of them.
    if (boxRunning()) {
      if (qobject_cast<const QDialog*>(w)) current_ = w;
      return;
    }
    QWidget* returning = activationReturningTo();
    if (returning && returning->isVisible() && w != returning) return;
    const bool handedBack = w == returning;
    activationReturned();
    // The same window again means the program regained focus; a modal box that closed, or one
    // already destroyed, hands the activation back to the window it covered.
    fromOtherWindow_ =
        !handedBack && w != current_ && current_ && !qobject_cast<const QDialog*>(current_.data());
    current_ = w;
  }

  QPointer<QWidget> current_;
  bool fromOtherWindow_ = false;
};

}  // namespace

Form::Form(const QString& objectName, const QString& caption, QSize client)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      client_(client) {
  ActivationTracker::instance();
  sendEnterToForms();
  setObjectName(objectName);
  setWindowTitle(caption);
  setFixedSize(client);
}

void Form::watchActivations() {
  ActivationTracker::instance();
}

void Form::setDefaultButton(QPushButton* button) {
  default_ = button;
  button->setDefault(true);
}

void Form::showInFront() {
  show();
  raise();
  activateWindow();
}

void Form::setVisible(bool visible) {
  // The screen may have changed since the window was last shown.
  if (visible && !isVisible()) fitClient(this, client_, clientRoom(this));
  QWidget::setVisible(visible);
}

bool Form::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // The tracker's filter has already seen this activation.
    if (ActivationTracker::instance().fromOtherWindow()) {
      runGuarded([this] { formActivate(); });
    }
  }
  return QWidget::event(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
  // Edits, check boxes and lists leave Enter to their window; a focused button takes it itself.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && default_ &&
      default_->isEnabled()) {
    default_->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace kvn::ui
