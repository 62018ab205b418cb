// SPDX-License-Identifier: GPL-3.0-or-later
// The fighter, troop regiment and special forces windows: what each does beyond the behaviour
// every editor window shares.

#include <QLineEdit>
#include <QListWidget>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

void setWordAt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint32_t> imageEntry(ui::Application& app, RuleFileId id, int entry) {
  const auto& f = app.data().file(id);
  std::vector<std::uint32_t> words(f.shape().wordsPerEntry);
  f.readEntry(entry, words);
  return words;
}

class UnitWindowsTest : public GuiTest {
 protected:
  ui::RecordEditor& open(UnitId unit) {
    startApplication();
    w = &openEditor(unit);
    return *w;
  }
  QString text(const char* edit) { return find<QLineEdit>(w, edit)->text(); }
  void enter(const char* edit, const QString& value) {
    typeInto(w, edit, value);
    pressTab(w);
  }
  void press(const char* button) {
    QTest::mouseClick(find<QPushButton>(w, button), Qt::LeftButton);
  }

  ui::RecordEditor* w = nullptr;
};

// The last entry of each file, read from and written to its own bytes: the disk file gets a cost
// of 4321 and a Rebel word of 2 there, the window shows the cost, and Save followed by File > Save
// writes back the Rebel word as 1 and the edited value, and changes no other byte of the file.
TEST_F(UnitWindowsTest, LastEntryIsWrittenToItsOwnBytesOnDisk) {
  const struct {
    UnitId unit;
    RuleFileId file;
    const char* list;
    int item;
    std::size_t offset, size;
    const char* edit;  // nullptr: the entry is read-only
    std::vector<int> words;
  } cases[] = {
      {UnitId::Fighters,
       RuleFileId::Fighters,
       "FightersList",
       8,
       1192,
       168,
       "BlastersEdit",
       {36, 21}},
      {UnitId::Troops, RuleFileId::Troops, "TroopersList", 10, 628, 68, "DefenseEdit", {16}},
      {UnitId::SpecOps, RuleFileId::SpecOps, "SpecOpssList", 9, 944, 116, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    auto disk = diskBytes(c.file);
    ASSERT_EQ(c.offset + c.size, shapeOf(c.file).imageSize()) << "the case is the last entry";
    setWordAt(disk, c.offset + 4 * 6, 2);
    setWordAt(disk, c.offset + 4 * 7, 0);
    setWordAt(disk, c.offset + 4 * 8, 4321);
    for (int word : c.words) setWordAt(disk, c.offset + 4 * word, 55);
    writeDiskBytes(c.file, disk);
    auto expected = disk;
    setWordAt(expected, c.offset + 4 * 6, 1);
    for (int word : c.words) setWordAt(expected, c.offset + 4 * word, 12);

    open(c.unit);
    clickItem(w, c.list, c.item);
    EXPECT_EQ(text("CostEdit"), "4321");
    if (c.edit) {
      EXPECT_EQ(text(c.edit), "55");
      enter(c.edit, "12");
    }
    press("Save");
    chooseMenu("Save");
    const auto written = diskBytes(c.file);
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i], expected[i]) << "byte " << i;
    }
    app_.reset();
  }
}

TEST_F(UnitWindowsTest, FighterBlastersAreAlsoWrittenIntoWord21) {
  // Word 21 is never read: the window shows word 36 even when the two differ.
  auto disk = diskBytes(RuleFileId::Fighters);
  setWordAt(disk, 16 + 4 * 36, 5);
  setWordAt(disk, 16 + 4 * 21, 777);
  writeDiskBytes(RuleFileId::Fighters, disk);
  open(UnitId::Fighters);
  EXPECT_EQ(text("BlastersEdit"), "5");

  enter("BlastersEdit", "12");
  press("Save");
  const auto words = imageEntry(app(), RuleFileId::Fighters, 1);
  EXPECT_EQ(words[36], 12u);
  EXPECT_EQ(words[21], 12u);
  clickItem(w, "FightersList", 2);
  clickItem(w, "FightersList", 1);
  EXPECT_EQ(text("BlastersEdit"), "12");
}

TEST_F(UnitWindowsTest, FighterHyperdriveSpinnerGoesDownToZero) {
  open(UnitId::Fighters);
  typeInto(w, "HyperEdit", "1");
  auto* spinner = find<ui::UpDown>(w, "HyperControl");
  spinner->step(-1);
  EXPECT_EQ(text("HyperEdit"), "0");
  EXPECT_EQ(w->fieldValue("Hyper"), 0u);
  spinner->step(-1);
  EXPECT_EQ(text("HyperEdit"), "0");
}

TEST_F(UnitWindowsTest, RegimentCombatValuesLandInFileOrder) {
  open(UnitId::Troops);
  auto expected = imageEntry(app(), RuleFileId::Troops, 1);
  for (int flag : {6, 7}) expected[flag] = expected[flag] != 0 ? 1 : 0;
  // Shown as attack, defense, bomb defense; stored as bomb defense, attack, defense.
  const struct {
    const char* edit;
    int word;
    std::uint32_t value;
  } cases[] = {{"AttackEdit", 15, 4001}, {"DefenseEdit", 16, 4002}, {"BombStrEdit", 14, 4003}};
  for (const auto& c : cases) {
    enter(c.edit, QString::number(c.value));
    expected[c.word] = c.value;
  }
  press("Save");
  EXPECT_EQ(imageEntry(app(), RuleFileId::Troops, 1), expected);
}

TEST_F(UnitWindowsTest, NinthSpecialForceIsReadOnly) {
  const char* lockable[] = {"CostEdit",    "CostControl",   "MaintenanceEdit", "MaintenanceControl",
                            "RebelBox",    "ImperialBox",   "EspionageEdit",   "EspionageControl",
                            "CombatEdit",  "CombatControl", "LeadershipEdit",  "LeadershipControl",
                            "EspModEdit",  "EspModControl", "CombModEdit",     "CombModControl",
                            "LeadModEdit", "LeadModControl"};
  open(UnitId::SpecOps);
  for (int item : {9, 2}) {
    SCOPED_TRACE(item);
    clickItem(w, "SpecOpssList", item);
    const bool editable = item != 9;
    for (const char* name : lockable) EXPECT_EQ(find(w, name)->isEnabled(), editable) << name;
    EXPECT_FALSE(find(w, "AIValueEdit")->isEnabled());
    EXPECT_FALSE(find(w, "AIValueControl")->isEnabled());
    EXPECT_EQ(text("AIValueEdit"), "N/A");
    // The values are shown whether or not they can be changed.
    const auto words = imageEntry(app(), RuleFileId::SpecOps, item);
    EXPECT_EQ(text("CostEdit").toUInt(), words[8]);
    EXPECT_EQ(text("EspModEdit").toUInt(), words[15]);
    EXPECT_EQ(text("LeadershipEdit").toUInt(), words[24]);
    EXPECT_EQ(find<QCheckBox>(w, "RebelBox")->isChecked(), words[6] != 0);
    for (const char* name : {"SpecOpssList", "Save", "Restore", "CloseBtn"}) {
      EXPECT_TRUE(find(w, name)->isEnabled()) << name;
    }
  }
}

TEST_F(UnitWindowsTest, SpecialForceModifiersTakeAnyLengthUpTo32Bits) {
  open(UnitId::SpecOps);
  for (const char* edit : {"EspModEdit", "CombModEdit", "LeadModEdit"}) {
    SCOPED_TRACE(edit);
    const QString field = QString(edit).chopped(4);
    enter(edit, "4294967295");
    EXPECT_EQ(w->fieldValue(field.toLatin1().constData()), 4294967295u);
    EXPECT_TRUE(errors.isEmpty());

    enter(edit, "4294967296");
    EXPECT_EQ(errors, QStringList{"Range check error."});
    EXPECT_EQ(text(edit), "4294967296") << "the rejected text stays";
    EXPECT_EQ(w->fieldValue(field.toLatin1().constData()), 4294967295u);
    errors.clear();
  }
}

}  // namespace

}  // namespace kvn::test
