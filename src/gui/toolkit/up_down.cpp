// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/up_down.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

#include "gui/toolkit/error_report.h"
#include "gui/toolkit/number_edit.h"
#include "rules/number_parse.h"

namespace kvn::ui {

namespace {

constexpr int kUpperHeight = 11;
constexpr int kRepeatDelayMs = 300;
constexpr int kRepeatIntervalMs = 100;

}  // namespace

UpDown::UpDown(NumberEdit* buddy, int min, int max, int position)
    : QWidget(buddy->parentWidget()), buddy_(buddy), min_(min), max_(max), position_(position) {
  setGeometry(buddy->x() + buddy->width(), buddy->y(), 12, 21);
  setFocusPolicy(Qt::NoFocus);
  buddy->setUpDown(this);
  connect(&repeat_, &QTimer::timeout, this, guarded([this] { stepHeld(); }));
}

int UpDown::arrowAt(const QPoint& p) const {
  if (!rect().contains(p)) return 0;
  return p.y() < kUpperHeight ? 1 : -1;
}

QRect UpDown::arrowRect(int direction) const {
  return direction > 0 ? QRect(0, 0, width(), kUpperHeight)
                       : QRect(0, kUpperHeight, width(), height() - kUpperHeight);
}

void UpDown::step(int direction) {
  std::int64_t from = position_;
  if (auto shown = parseInteger(buddy_->text().toStdString())) from = *shown;
  from = std::clamp<std::int64_t>(from, min_, max_);
  const std::int64_t next = from + direction;
  if (next < min_ || next > max_) return;
  position_ = static_cast<int>(next);
  buddy_->setText(QString::number(position_));
  emit clicked();
}

void UpDown::moveTo(qlonglong value) {
  const auto next = static_cast<int>(std::clamp<qlonglong>(value, min_, max_));
  auto shown = parseInteger(buddy_->text().toStdString());
  if (shown && *shown == next) return;
  position_ = next;
  buddy_->setText(QString::number(position_));
  emit clicked();
}

bool UpDown::stillHeld() const {
  // A box that a step opened takes the button's release, which then never reaches the spinner.
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) && !QApplication::activeModalWidget() &&
         isEnabled();
}

void UpDown::letGo() {
  held_ = 0;
  repeat_.stop();
  update();
}

void UpDown::stepHeld() {
  if (!stillHeld()) return letGo();
  repeat_.setInterval(kRepeatIntervalMs);
  // Held, but moved off the arrow: it waits until the pointer comes back.
  if (pointedAt_ == held_) step(held_);
}

void UpDown::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  for (const int direction : {1, -1}) {
    QStyleOptionToolButton opt;
    opt.initFrom(this);
    opt.rect = arrowRect(direction);
    opt.subControls = QStyle::SC_ToolButton;
    opt.features = QStyleOptionToolButton::Arrow;
    opt.arrowType = direction > 0 ? Qt::UpArrow : Qt::DownArrow;
    opt.state |= held_ == direction ? QStyle::State_Sunken : QStyle::State_Raised;
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
  }
}

void UpDown::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || held_ != 0) return QWidget::mousePressEvent(e);
  held_ = pointedAt_ = arrowAt(e->position().toPoint());
  if (held_ == 0) return;
  update();
  runGuarded([this] { step(held_); });
  if (stillHeld()) {
    repeat_.start(kRepeatDelayMs);
  } else {
    letGo();
  }
}

void UpDown::mouseMoveEvent(QMouseEvent* e) {
  pointedAt_ = arrowAt(e->position().toPoint());
}

void UpDown::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || held_ == 0) return QWidget::mouseReleaseEvent(e);
  letGo();
}

}  // namespace kvn::ui
