// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees: in every editor window each caption fits its control, every number within
// a field's range shows whole in its edit and no two controls overlap.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionFrame>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/number_edit.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

QString describe(const QWidget* w) {
  return w->objectName() +
         QString(" (%1,%2 %3x%4)").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
}

// The caption of a group box sits on its top frame line, from its left padding on.
QRect titleRect(const QGroupBox* g) {
  const auto fm = g->fontMetrics();
  return {6, 0, fm.horizontalAdvance(QString(g->title()).remove('&')) + 4, fm.height()};
}

void checkChildren(const QWidget* parent) {
  QList<const QWidget*> kids;
  for (auto* o : parent->children()) {
    auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow() || w->objectName().isEmpty()) continue;
    kids << w;
  }
  const auto* group = qobject_cast<const QGroupBox*>(parent);
  for (const auto* w : kids) {
    EXPECT_TRUE(parent->rect().contains(w->geometry()))
        << describe(w).toStdString() << " leaves " << parent->objectName().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << describe(w).toStdString();
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
      EXPECT_LE(box->sizeHint().width(), box->width())
          << "caption cut: " << describe(w).toStdString();
    }
    if (group) {
      EXPECT_FALSE(titleRect(group).intersects(w->geometry()))
          << describe(w).toStdString() << " covers the caption of "
          << group->objectName().toStdString();
    }
  }
  // Neighbouring frames and boxes of the fixed layout share their edge line.
  const auto overlaps = [](const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.width() > 1 && common.height() > 1;
  };
  for (int i = 0; i < kids.size(); ++i) {
    for (int j = i + 1; j < kids.size(); ++j) {
      EXPECT_FALSE(overlaps(kids[i]->geometry(), kids[j]->geometry()))
          << describe(kids[i]).toStdString() << " overlaps " << describe(kids[j]).toStdString();
    }
  }
  if (group) {
    EXPECT_LE(titleRect(group).right(), group->width() - 4)
        << "caption of " << group->objectName().toStdString();
  }
}

// The widest text, in `fm`, of the numbers from `min` to `max`: the widest digit everywhere
// except where the upper limit binds, on the longest length, or the next length down.
QString widestNumber(const QFontMetrics& fm, int min, int max) {
  QChar widest = '0';
  for (QChar d = '1'; d <= '9'; d = QChar(d.unicode() + 1)) {
    if (fm.horizontalAdvance(d) > fm.horizontalAdvance(widest)) widest = d;
  }
  const QString top = QString::number(max);
  QStringList candidates{top};
  for (int i = 0; i < top.size(); ++i) {
    for (QChar d = i == 0 ? '1' : '0'; d < top[i]; d = QChar(d.unicode() + 1)) {
      candidates << top.left(i) + d + QString(top.size() - i - 1, widest);
    }
  }
  if (top.size() > 1) candidates << QString(top.size() - 1, widest);
  QString best = QString::number(min);
  for (const auto& c : candidates) {
    const auto n = c.toLongLong();
    if (n >= min && n <= max && fm.horizontalAdvance(c) > fm.horizontalAdvance(best)) best = c;
  }
  return best;
}

// Where a line edit draws its text: its contents less the text margins and the 2 pixels it keeps
// free on either side.
int textRoom(const QLineEdit* edit) {
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.rect = edit->rect();
  opt.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
  const QMargins m = edit->textMargins();
  return contents.width() - m.left() - m.right() - 2 * 2;
}

class LayoutTest : public GuiTest {};

TEST_F(LayoutTest, EveryNumberInRangeShowsWhole) {
  startApplication();
  forEachEditor([&](ui::RecordEditor& w) {
    const auto spinners = w.findChildren<ui::UpDown*>();
    ASSERT_FALSE(spinners.isEmpty());
    for (const auto* spinner : spinners) {
      auto* edit = spinner->buddy();
      const QString text =
          widestNumber(edit->fontMetrics(), spinner->minimum(), spinner->maximum());
      edit->setText(text);
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), textRoom(edit))
          << text.toStdString() << " is cut off in " << describe(edit).toStdString();
    }
  });
}

TEST_F(LayoutTest, CaptionsFitAndNothingOverlaps) {
  startApplication();
  forEachEditor([&](ui::RecordEditor& w) {
    checkChildren(&w);
    for (const auto* g : w.findChildren<QGroupBox*>()) checkChildren(g);

    auto* list = w.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const int room = list->viewport()->width() - 4;
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(i)->text()), room)
          << list->item(i)->text().toStdString() << " is cut off";
    }
  });
}

}  // namespace

}  // namespace kvn::test
