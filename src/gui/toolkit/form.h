// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A top-level window with the behaviour our windows rely on: an activation handler that runs only
// when the window becomes active from another window of the program, a default button pressed by
// Enter anywhere in it, a fixed frame (its controls scrolled where the screen is too small for
// it), and closing that only hides it.

#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kvn::ui {

class Form : public QWidget {
  Q_OBJECT
 public:
  Form(const QString& objectName, const QString& caption, QSize client);

  // Starts following which window is active. Creating a form does it too; a program that builds
  // its forms after its first window is shown must call this before showing that window, or the
  // first activation of a form would not count as coming from another window.
  static void watchActivations();

  void setDefaultButton(QPushButton* button);
  // Shows the window modeless and brings it to the front.
  void showInFront();

  void setVisible(bool visible) override;

 protected:
  // Runs when the window becomes active from another window of the program: not on return from a
  // modal box, nor when the program regains focus from another application.
  virtual void formActivate() {}

  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPointer<QPushButton> default_;
  QSize client_;
};

}  // namespace kvn::ui
