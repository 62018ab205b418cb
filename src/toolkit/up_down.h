#pragma once
// An up-down spinner bound to a NumberEdit, 12 x 21 pixels, stepping by 1 without wrapping.

#include <QWidget>
#include <cstdint>

class QToolButton;

namespace kvn::ui {

class NumberEdit;

class UpDown : public QWidget {
  Q_OBJECT
 public:
  UpDown(NumberEdit* buddy, int min, int max, int position);

  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int position() const { return position_; }

  // Steps from the number shown in the edit. A text that is no number steps from the spinner's
  // own last position; a number beyond the limits is first brought inside them. A step that would
  // pass a limit changes nothing and emits nothing.
  void step(int direction);

 signals:
  // The spinner moved and wrote its new position into the edit.
  void clicked();

 private:
  NumberEdit* buddy_;
  int min_, max_, position_;
};

}  // namespace kvn::ui
