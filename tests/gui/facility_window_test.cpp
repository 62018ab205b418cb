// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>
#include <map>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

// Where each list item's entry lies.
struct Item {
  RuleFileId file;
  int entry;
};

Item itemAt(int item) {
  if (item <= 6) return {RuleFileId::ManFacilities, item};
  if (item <= 12) return {RuleFileId::DefFacilities, item - 6};
  return {RuleFileId::ProFacilities, item - 12};
}

// The four rows that depend on the kind of facility, and the word each kind shows in them
// (-1: disabled, "N/A").
struct KindRow {
  const char* edit;
  const char* spinner;
  int word[3];  // manufacturing, defense, production
};
constexpr KindRow kKindRows[] = {
    {"MaintenanceEdit", "MaintenanceControl", {9, 9, -1}},
    {"ProductionEdit", "ProductionControl", {13, -1, 13}},
    {"AttackEdit", "AttackControl", {-1, 13, -1}},
    {"DefenseEdit", "DefenseControl", {-1, 14, -1}},
};

int kindOf(RuleFileId file) {
  return file == RuleFileId::ManFacilities ? 0 : file == RuleFileId::DefFacilities ? 1 : 2;
}

class FacilityWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    startApplication();
    w = &openEditor(UnitId::Structures);
  }
  QString text(const char* edit) { return find<QLineEdit>(w, edit)->text(); }
  void click(const char* button) {
    QTest::mouseClick(find<QPushButton>(w, button), Qt::LeftButton);
  }
  void enter(const char* edit, std::uint32_t value) {
    typeInto(w, edit, QString::number(value));
    pressTab(w);
  }

  // Checks the rows of item `item` as SwitchEntry leaves them.
  void expectRowsOf(int item) {
    const Item at = itemAt(item);
    const int kind = kindOf(at.file);
    for (const auto& row : kKindRows) {
      SCOPED_TRACE(row.edit);
      const int word = row.word[kind];
      EXPECT_EQ(find(w, row.edit)->isEnabled(), word >= 0);
      EXPECT_EQ(find(w, row.spinner)->isEnabled(), word >= 0);
      EXPECT_EQ(text(row.edit),
                word >= 0 ? QString::number(imageWord(app(), at.file, at.entry, word)) : "N/A");
    }
    for (const auto& [edit, word] : {std::pair{"CostEdit", 8}, std::pair{"BombStrEdit", 12}}) {
      EXPECT_TRUE(find(w, edit)->isEnabled());
      EXPECT_EQ(text(edit), QString::number(imageWord(app(), at.file, at.entry, word)));
    }
  }

  ui::RecordEditor* w = nullptr;
};

TEST_F(FacilityWindowTest, FirstActivationShowsTheFirstManufacturingFacility) {
  EXPECT_EQ(w->windowTitle(), "FacilityWindow");
  EXPECT_EQ(w->currentIndex(), 1);
  EXPECT_EQ(find<QListWidget>(w, "FacilityList")->currentRow(), 0);
  EXPECT_EQ(find<QListWidget>(w, "FacilityList")->count(), 14);
  EXPECT_EQ(w->statusText(0), "Saved");
  EXPECT_EQ(w->statusText(1), "101: Orbital Slipway");
  EXPECT_FALSE(w->unsaved());
  expectRowsOf(1);
  EXPECT_TRUE(find(w, "ProductionEdit")->isEnabled());
  EXPECT_EQ(text("AttackEdit"), "N/A");
  EXPECT_EQ(text("DefenseEdit"), "N/A");
}

TEST_F(FacilityWindowTest, RowsFollowTheKindOfEachFacility) {
  // Defense to manufacturing and back, then the production facilities and across again.
  for (int item : {7, 1, 7, 13, 2, 14, 12, 13}) {
    SCOPED_TRACE(item);
    clickItem(w, "FacilityList", item);
    ASSERT_EQ(w->currentIndex(), item);
    EXPECT_EQ(w->statusText(0), "Saved");
    expectRowsOf(item);
  }
}

TEST_F(FacilityWindowTest, StoringWritesOnlyThatEntryToItsFileOnDisk) {
  // Cost and the entry's last word; the production facilities keep their maintenance as loaded.
  const struct {
    int item;
    int firstByte;
    const char* lastEdit;
    int lastWord;
  } cases[] = {
      {7, 16, "DefenseEdit", 14},
      {12, 316, "DefenseEdit", 14},
      {13, 16, "ProductionEdit", 13},
      {14, 72, "ProductionEdit", 13},
  };
  const RuleFileId files[] = {RuleFileId::ManFacilities, RuleFileId::DefFacilities,
                              RuleFileId::ProFacilities};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const Item at = itemAt(c.item);
    std::map<RuleFileId, std::vector<std::uint8_t>> expected;
    for (auto f : files) expected[f] = diskBytes(f);
    clickItem(w, "FacilityList", c.item);
    const std::uint32_t cost = w->fieldValue("Cost") + 1;
    const std::uint32_t last = imageWord(app(), at.file, at.entry, c.lastWord) + 3;
    enter("CostEdit", cost);
    enter(c.lastEdit, last);
    click("Save");
    chooseMenu("Save");

    auto& bytes = expected[at.file];
    for (const auto& [word, value] : {std::pair{8, cost}, std::pair{c.lastWord, last}}) {
      for (int b = 0; b < 4; ++b) bytes.at(c.firstByte + 4 * word + b) = (value >> (8 * b)) & 0xFF;
    }
    for (auto f : files) EXPECT_EQ(diskBytes(f), expected[f]) << shapeOf(f).name;
    EXPECT_FALSE(app().data().file(at.file).modified());
  }
}

TEST_F(FacilityWindowTest, RestoreRevertsFromMemoryAndLeavesTheRowsAsTheyAre) {
  const auto disk = diskBytes(RuleFileId::ManFacilities);
  const auto stored = w->fieldValue("Cost") + 10;
  enter("CostEdit", stored);
  click("Save");
  enter("CostEdit", stored + 5);
  ASSERT_TRUE(w->unsaved());

  click("Restore");
  EXPECT_EQ(text("CostEdit"), QString::number(stored)) << "the value saved earlier survives";
  EXPECT_EQ(w->fieldValue("Cost"), stored);
  EXPECT_FALSE(w->unsaved());
  EXPECT_EQ(w->statusText(0), "NOT Saved !") << "Restore writes no status text";
  EXPECT_EQ(diskBytes(RuleFileId::ManFacilities), disk);
  EXPECT_TRUE(app().data().file(RuleFileId::ManFacilities).modified());
  // The rows keep their kind but show the view fields a manufacturing facility has no word for.
  for (const char* edit : {"AttackEdit", "DefenseEdit"}) {
    EXPECT_FALSE(find(w, edit)->isEnabled()) << edit;
    EXPECT_EQ(text(edit), "0") << edit;
  }

  clickItem(w, "FacilityList", 2);
  clickItem(w, "FacilityList", 1);
  EXPECT_EQ(text("AttackEdit"), "N/A");
  EXPECT_EQ(text("CostEdit"), QString::number(stored));

  // A production facility's maintenance comes back as loaded in its disabled edit.
  clickItem(w, "FacilityList", 13);
  click("Restore");
  EXPECT_FALSE(find(w, "MaintenanceEdit")->isEnabled());
  EXPECT_EQ(text("MaintenanceEdit"),
            QString::number(imageWord(app(), RuleFileId::ProFacilities, 1, 9)));
}

TEST_F(FacilityWindowTest, TheAIValueRowReachesNothing) {
  auto* edit = find<QLineEdit>(w, "AIValueEdit");
  auto* spinner = find<ui::UpDown>(w, "AIValueControl");
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_TRUE(spinner->isEnabled());
  for (int item : {1, 7, 13}) {
    clickItem(w, "FacilityList", item);
    EXPECT_EQ(edit->text(), "0") << item;
  }

  const auto image = std::vector(app().data().file(RuleFileId::ProFacilities).image().begin(),
                                 app().data().file(RuleFileId::ProFacilities).image().end());
  const auto view = std::vector(w->model().view().begin(), w->model().view().end());
  QTest::mouseClick(spinner, Qt::LeftButton, {}, QPoint(6, 5));
  EXPECT_EQ(edit->text(), "1");
  EXPECT_FALSE(w->unsaved());
  EXPECT_EQ(w->statusText(0), "Saved");
  EXPECT_EQ(std::vector(w->model().view().begin(), w->model().view().end()), view);
  click("Save");
  const auto after = app().data().file(RuleFileId::ProFacilities).image();
  EXPECT_TRUE(std::equal(after.begin(), after.end(), image.begin(), image.end()));

  // ShowEntry leaves what the arrows wrote.
  clickItem(w, "FacilityList", 8);
  EXPECT_EQ(edit->text(), "1");
  EXPECT_TRUE(modalTexts.isEmpty());
}

TEST_F(FacilityWindowTest, OnlyCostAndMaintenanceRefuseZero) {
  clickItem(w, "FacilityList", 7);
  const struct {
    const char* edit;
    const char* field;
    bool guarded;
  } cases[] = {{"CostEdit", "Cost", true},
               {"MaintenanceEdit", "Maintenance", true},
               {"DefenseEdit", "Defense", false},
               {"AttackEdit", "Attack", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    const auto before = w->fieldValue(c.field);
    ASSERT_NE(before, 0u);
    if (c.guarded) whenModal([this](QWidget* box) { clickButton(box, "CancelBtn"); });
    enter(c.edit, 0);
    EXPECT_EQ(modalTexts.size(), c.guarded ? 1 : 0);
    modalTexts.clear();
    EXPECT_EQ(w->fieldValue(c.field), c.guarded ? before : 0u);
    EXPECT_EQ(text(c.edit), QString::number(w->fieldValue(c.field)));
  }
}

}  // namespace

}  // namespace kvn::test
