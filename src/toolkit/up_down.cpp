#include "toolkit/up_down.h"

#include <QToolButton>
#include <algorithm>

#include "data/number_parse.h"
#include "toolkit/error_report.h"
#include "toolkit/number_edit.h"

namespace kvn::ui {

UpDown::UpDown(NumberEdit* buddy, int min, int max, int position)
    : QWidget(buddy->parentWidget()), buddy_(buddy), min_(min), max_(max), position_(position) {
  setGeometry(buddy->x() + buddy->width(), buddy->y(), 12, 21);
  buddy->setUpDown(this);
  const struct {
    Qt::ArrowType arrow;
    int direction, top, height;
  } halves[] = {{Qt::UpArrow, 1, 0, 11}, {Qt::DownArrow, -1, 11, 10}};
  for (const auto& h : halves) {
    auto* b = new QToolButton(this);
    b->setArrowType(h.arrow);
    b->setGeometry(0, h.top, 12, h.height);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, guarded([this, d = h.direction] { step(d); }));
  }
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

}  // namespace kvn::ui
