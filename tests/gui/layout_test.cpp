// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees: in every editor window each caption fits its control, every number within
// a spinner's range shows whole in its edit, a wider one shows from its first digit, and no two
// controls overlap.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <limits>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/look.h"
#include "gui/toolkit/number_edit.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

QString describe(const QWidget* w) {
  return w->objectName() +
         QString(" (%1,%2 %3x%4)").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
}

// Where the style draws the caption of a group box, on its top frame line.
QRect titleRect(const QGroupBox* g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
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
QString widestNumber(const QFontMetrics& fm, qint64 min, qint64 max) {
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
QRect textRect(const QLineEdit* edit) {
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.rect = edit->rect();
  opt.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
  return contents.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
}

int textRoom(const QLineEdit* edit) {
  return textRect(edit).width();
}

// Whether the edit shows the first digit of its text where that text starts, as it shows that digit
// alone: a text scrolled to its end would show other glyphs there.
bool showsFirstDigit(ui::NumberEdit* edit) {
  const QString text = edit->text();
  const QImage whole = edit->grab().toImage();
  edit->setText(text.left(1));
  const QImage first = edit->grab().toImage();
  edit->setText(text);
  // Up to the first digit's right edge, less a pixel that the next glyph's smoothing may touch.
  const int right = textRect(edit).left() + edit->fontMetrics().horizontalAdvance(text[0]) - 2;
  const qreal ratio = whole.devicePixelRatio();
  const QRect digit(QPoint(0, 0), QPoint(right, edit->height() - 1));
  const QRect pixels(digit.topLeft() * ratio, digit.size() * ratio);
  return whole.copy(pixels) == first.copy(pixels);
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

// Every word of the files holds the widest number of the fields' range, which no edit is wide
// enough for: each edit the program fills while the user is in the list shows its first digit.
TEST_F(LayoutTest, TheWidestNumberOfAFieldShowsFromItsFirstDigit) {
  const QString value = widestNumber(QFontMetrics(QApplication::font()), 0,
                                     std::numeric_limits<std::uint32_t>::max());
  const std::uint32_t word = value.toUInt();
  for (const auto& desc : kCatalogue) {
    auto bytes = diskBytes(desc.id);
    ASSERT_GE(bytes.size(), 16u);
    for (std::size_t at = 16; at + 4 <= bytes.size(); at += 4) {
      for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    writeDiskBytes(desc.id, bytes);
  }
  startApplication();
  forEachEditor([&](ui::RecordEditor& w) {
    auto* list = w.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    clickItem(&w, list->objectName().toUtf8().constData(), 1);
    int shown = 0;
    for (auto* edit : w.findChildren<ui::NumberEdit*>()) {
      if (edit->text() != value) continue;
      ++shown;
      EXPECT_TRUE(showsFirstDigit(edit))
          << describe(edit).toStdString() << " hides the start of " << value.toStdString();
    }
    EXPECT_GT(shown, 0) << "no edit shows " << value.toStdString();
  });
}

// An edit that takes any number of typed characters, left for the next control after the user
// typed a number wider than it: the commit shows the number from its first digit.
TEST_F(LayoutTest, ATypedNumberWiderThanItsEditShowsFromItsFirstDigitOnceLeft) {
  const struct {
    UnitId unit;
    const char* edit;
  } cases[] = {{UnitId::SpecOps, "EspModEdit"}, {UnitId::Characters, "CombModEdit"}};
  startApplication();
  for (const auto& c : cases) {
    auto& w = openEditor(c.unit);
    SCOPED_TRACE(c.edit);
    auto* edit = find<ui::NumberEdit>(&w, c.edit);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled());
    const QString value =
        widestNumber(edit->fontMetrics(), 0, std::numeric_limits<std::uint32_t>::max());
    typeInto(&w, c.edit, value);
    pressTab(&w);
    ASSERT_FALSE(edit->hasFocus());
    ASSERT_EQ(edit->text(), value);
    EXPECT_TRUE(showsFirstDigit(edit))
        << describe(edit).toStdString() << " hides the start of " << value.toStdString();
  }
}

// The captions fit as laid out only in the faces the layout was made for, at its size: 11 pixels
// of character height, which a face's ascent and descent exceed by its leading (13 rows in all for
// MS Sans Serif, 12 for Liberation Sans). A system without the first face gives one of the others,
// never whatever it would draw instead, nor one asked for by a smaller height.
TEST_F(LayoutTest, TheWindowsAreDrawnInTheirOwnFaceAtItsSize) {
  startApplication();
  forEachEditor([&](ui::RecordEditor& w) {
    for (const auto* label : w.findChildren<QLabel*>()) {
      const QString face = label->fontInfo().family();
      EXPECT_TRUE(ui::lookFaces().contains(face))
          << describe(label).toStdString() << " is drawn in " << face.toStdString();
      EXPECT_GE(label->fontMetrics().height(), 12)
          << describe(label).toStdString() << " in " << face.toStdString();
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
