// SPDX-License-Identifier: GPL-3.0-or-later
// The entry lists as a Windows list box behaves: a press below the last item changes nothing,
// and the selected entry stays marked in the highlight colours wherever the focus goes.

#include <QListWidget>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/number_edit.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

struct ListCase {
  UnitId unit;
  const char* list;
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.list;
}

class EntryListTest : public GuiTest, public testing::WithParamInterface<ListCase> {};

// The character list fills its window; every other one leaves room below its last item.
TEST_P(EntryListTest, APressBelowTheLastItemKeepsTheEntryAndItsHighlight) {
  startApplication();
  auto* w = &openEditor(GetParam().unit);
  auto* list = find<QListWidget>(w, GetParam().list);
  ASSERT_NE(list, nullptr);
  const QRect last = list->visualItemRect(list->item(list->count() - 1));
  const QPoint below(last.center().x(), last.bottom() + 6);
  ASSERT_LT(below.y(), list->viewport()->height()) << "no room below the last item";

  clickItem(w, GetParam().list, 2);
  // A change the window holds unstored: a switch would ask about it, a store would write it.
  auto* rebel = find<QCheckBox>(w, "RebelBox");
  QTest::mouseClick(rebel, Qt::LeftButton);
  ASSERT_TRUE(w->unsaved());
  const QString status = w->statusText(1);
  const auto images = [this] {
    std::vector<std::vector<std::uint8_t>> all;
    for (const auto& shape : kCatalogue) {
      const auto image = app().data().file(shape.id).image();
      all.emplace_back(image.begin(), image.end());
    }
    return all;
  };
  const auto before = images();
  // A question, were one asked, is answered No and listed.
  answerYesNo(false);

  for (auto button : {Qt::LeftButton, Qt::RightButton}) {
    QTest::mouseClick(list->viewport(), button, {}, below);
    QTest::mouseDClick(list->viewport(), button, {}, below);
  }
  settle();

  EXPECT_TRUE(modalTexts.isEmpty()) << modalTexts.join('|').toStdString();
  pendingAnswers_.back()->stop();
  EXPECT_EQ(list->currentRow(), 1);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().front(), list->item(1));
  EXPECT_EQ(w->currentIndex(), 2);
  EXPECT_TRUE(w->unsaved());
  EXPECT_EQ(w->statusText(1), status);
  EXPECT_FALSE(app().data().anyModified());
  EXPECT_TRUE(images() == before) << "an entry was stored";
}

INSTANTIATE_TEST_SUITE_P(Lists, EntryListTest,
                         testing::Values(ListCase{UnitId::CapShips, "CapShipList"},
                                         ListCase{UnitId::Fighters, "FightersList"},
                                         ListCase{UnitId::Troops, "TroopersList"},
                                         ListCase{UnitId::SpecOps, "SpecOpssList"},
                                         ListCase{UnitId::Structures, "FacilityList"}),
                         [](const auto& info) { return std::string(info.param.list); });

class SelectionTest;

// Where the focus goes after the user has picked an entry.
struct FocusCase {
  const char* name;
  void (*moveFocus)(SelectionTest& test, ui::RecordEditor& window);
};

void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << c.name;
}

class SelectionTest : public GuiTest, public testing::WithParamInterface<FocusCase> {
 public:
  // The user clicks an edit of the window, as right after picking an entry to change it.
  static void clickAnEdit(SelectionTest&, ui::RecordEditor& w) {
    for (auto* edit : w.findChildren<ui::NumberEdit*>()) {
      if (!edit->isEnabled()) continue;
      QTest::mouseClick(edit, Qt::LeftButton);
      return;
    }
    ADD_FAILURE() << "no enabled edit";
  }
  // The user goes to the main window, leaving the editor behind it.
  static void activateTheMainWindow(SelectionTest& test, ui::RecordEditor&) {
    test.activate(&test.app().mainWindow());
  }
};

TEST_P(SelectionTest, TheSelectedRowKeepsTheHighlightWithoutTheFocus) {
  startApplication();
  forEachEditor([&](ui::RecordEditor& w) {
    auto* list = w.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    clickItem(&w, list->objectName().toUtf8().constData(), 3);
    GetParam().moveFocus(*this, w);
    settle();
    ASSERT_FALSE(list->hasFocus());

    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_NE(highlight, list->palette().color(QPalette::Active, QPalette::Base));
    const QImage shown = list->viewport()->grab().toImage();
    // The right end of each row, past its text: the row's background alone.
    const auto background = [&](int row) {
      const QRect r = list->visualItemRect(list->item(row));
      const qreal ratio = shown.devicePixelRatio();
      return shown.pixelColor(QPoint(r.right() - 3, r.center().y()) * ratio);
    };
    EXPECT_EQ(background(2).name().toStdString(), highlight.name().toStdString());
    EXPECT_NE(background(1).name().toStdString(), highlight.name().toStdString());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Focus, SelectionTest,
    testing::Values(FocusCase{"AnEditOfTheWindow", &SelectionTest::clickAnEdit},
                    FocusCase{"AnotherWindow", &SelectionTest::activateTheMainWindow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kvn::test
