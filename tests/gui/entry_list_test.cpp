// SPDX-License-Identifier: GPL-3.0-or-later
// The entry lists as a Windows list box behaves: a press below the last item changes nothing.

#include <QListWidget>

#include "gui/editors/record_editor.h"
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
    for (const auto& spec : kCatalogue) {
      const auto image = app().data().file(spec.id).image();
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

}  // namespace

}  // namespace kvn::test
