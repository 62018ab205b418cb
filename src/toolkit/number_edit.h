#pragma once
// An edit for one number, with the behaviour the editor windows rely on.

#include <QLabel>
#include <QLineEdit>

namespace kvn::ui {

class UpDown;

class NumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumberEdit(QWidget* parent);

  // At most `limit` characters may be typed or pasted (0: no limit). Unlike maxLength, this never
  // cuts text set by the program: a spinner may write 10000 into a four-character edit.
  void setTypedLimit(int limit);
  void setUpDown(UpDown* upDown) { upDown_ = upDown; }

  // A caption 3 pixels to the left of the edit, centred on it, whose accelerator focuses the edit.
  QLabel* addCaption(const QString& text);

 signals:
  // The focus moved from this edit to another control of the same window. Not emitted when the
  // window loses activation, nor for text set by the program.
  void exited();

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  UpDown* upDown_ = nullptr;
};

}  // namespace kvn::ui
