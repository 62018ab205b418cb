// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An up-down spinner bound to a NumberEdit, 12 x 21 pixels, stepping by 1 without wrapping.

#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace kvn::ui {

class NumberEdit;

// One widget that paints both arrow buttons itself: a spinner stands beside nearly every edit of
// the editor windows, and two tool buttons each cost far more to create.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  UpDown(NumberEdit* buddy, int min, int max, int position);

  NumberEdit* buddy() const { return buddy_; }
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int position() const { return position_; }

  // Steps from the number shown in the edit. A text that is no number steps from the spinner's
  // own last position; a number beyond the limits is first brought inside them. A step that would
  // pass a limit changes nothing and emits nothing.
  void step(int direction);
  // Moves to `value`, brought inside the limits, as a step does; nothing when it is there already.
  void moveTo(qlonglong value);

 signals:
  // The spinner moved and wrote its new position into the edit.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  // A press steps at once and, held, steps again and again, as a native spinner does.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // +1 for the upper arrow, -1 for the lower one.
  int arrowAt(const QPoint& p) const;
  QRect arrowRect(int direction) const;
  bool stillHeld() const;
  void stepHeld();
  void letGo();

  NumberEdit* buddy_;
  int min_, max_, position_;
  // The arrow held down and the one under the pointer while it is held (0 for none).
  int held_ = 0;
  int pointedAt_ = 0;
  QTimer repeat_;
};

}  // namespace kvn::ui
