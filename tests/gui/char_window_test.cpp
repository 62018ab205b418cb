// SPDX-License-Identifier: GPL-3.0-or-later
// The character window: one list over the major and minor character files, controls switched by
// the kind of character, no zero guard, and a Restore that never reads the disk.

#include <QLineEdit>
#include <QListWidget>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

constexpr int kWords = 37;

// Where each list item's entry lies: items 1 to 6 are the majors, the rest the minors.
struct Item {
  RuleFileId file;
  int entry;
};

Item itemAt(int item) {
  if (item <= 6) return {RuleFileId::MajorChars, item};
  return {RuleFileId::MinorChars, item - 6};
}

// Edits that show "N/A" after every switch, controls that no character enables, and those that
// only minor characters enable.
constexpr const char* kNotApplicable[] = {"CostEdit", "MaintenanceEdit", "AIValueEdit",
                                          "HPModEdit"};
constexpr const char* kNeverEnabled[] = {"CostEdit",           "CostControl",   "MaintenanceEdit",
                                         "MaintenanceControl", "AIValueEdit",   "AIValueControl",
                                         "HealthEdit",         "HealthControl", "HPModEdit",
                                         "HPModControl",       "RebelBox",      "ImperialBox"};
constexpr const char* kMinorOnly[] = {"ForcePropEdit", "ForcePropControl", "JediStart",
                                      "StartValue"};

class CharWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    startApplication();
    w = &openEditor(UnitId::Characters);
  }

  std::vector<std::uint32_t> entry(int item) {
    const auto at = itemAt(item);
    std::vector<std::uint32_t> words(kWords);
    app().data().file(at.file).readEntry(at.entry, words);
    return words;
  }
  void setEntry(int item, const std::vector<std::uint32_t>& words) {
    const auto at = itemAt(item);
    app().data().file(at.file).writeEntry(at.entry, words);
  }
  std::uint32_t word(int item, int k) { return entry(item).at(k); }

  QString text(const char* edit) { return find<QLineEdit>(w, edit)->text(); }
  bool enabled(const char* control) { return find(w, control)->isEnabled(); }
  bool ticked(const char* box) { return find<QCheckBox>(w, box)->isChecked(); }
  void select(int item) { clickItem(w, "CharsList", item); }
  void press(const char* button) {
    QTest::mouseClick(find<QPushButton>(w, button), Qt::LeftButton);
  }
  void enter(const char* edit, const QString& value) {
    typeInto(w, edit, value);
    pressTab(w);
  }

  // What the kind of `item` leaves enabled and shown once the switch to it is over.
  void expectKindOf(int item) {
    SCOPED_TRACE("item " + std::to_string(item));
    const bool minor = item > 6;
    const auto words = entry(item);
    for (const char* c : kMinorOnly) EXPECT_EQ(enabled(c), minor) << c;
    EXPECT_EQ(enabled("Sensei"), !minor);
    for (const char* c : kNeverEnabled) EXPECT_FALSE(enabled(c)) << c;
    for (const char* c : kNotApplicable) EXPECT_EQ(text(c), "N/A") << c;
    EXPECT_EQ(text("HealthEdit"), QString::number(words[26])) << "Health keeps its number";
    EXPECT_EQ(text("ForcePropEdit"), QString::number(words[28])) << "disabled or not";
  }

  ui::RecordEditor* w = nullptr;
};

TEST_F(CharWindowTest, FirstShowIsTheFirstMajorCharacter) {
  EXPECT_EQ(w->currentIndex(), 1);
  EXPECT_EQ(find<QListWidget>(w, "CharsList")->currentRow(), 0);
  EXPECT_EQ(find<QListWidget>(w, "CharsList")->count(), 60);
  EXPECT_EQ(w->statusText(0), "Saved");
  EXPECT_EQ(w->statusText(1), "101: Anselm Varro");
  EXPECT_FALSE(w->unsaved());
  const auto words = entry(1);
  expectKindOf(1);
  EXPECT_EQ(text("CombatEdit"), QString::number(words[22]));
  EXPECT_EQ(text("TroopModEdit"), QString::number(words[19]));
  EXPECT_EQ(ticked("Sensei"), words[36] != 0);
}

TEST_F(CharWindowTest, KindOfCharacterSwitchesTheControls) {
  for (int item : {6, 7, 6, 60, 1}) {
    select(item);
    ASSERT_EQ(w->currentIndex(), item);
    expectKindOf(item);
    EXPECT_FALSE(w->unsaved());
    EXPECT_EQ(w->statusText(0), "Saved");
  }
  EXPECT_EQ(w->statusText(1), "101: Anselm Varro");
  select(7);
  EXPECT_EQ(w->statusText(1), "301: Ada Brightwater");
  EXPECT_EQ(text("CombatEdit"), QString::number(word(7, 22)));
}

// Flag words holding any nonzero value show ticked and go back as 1, even untouched; the other
// words of the entry come back as they were.
TEST_F(CharWindowTest, NonzeroFlagsShowTickedAndAreStoredAsOne) {
  const struct {
    const char* box;
    int word;
  } flags[] = {{"RebelBox", 6},   {"ImperialBox", 7}, {"JediStart", 29},  {"Admiral", 32},
               {"Commander", 33}, {"General", 34},    {"StartValue", 35}, {"Sensei", 36}};
  for (int item : {2, 33}) {
    SCOPED_TRACE("item " + std::to_string(item));
    auto words = entry(item);
    for (std::size_t i = 0; i < std::size(flags); ++i) {
      words[flags[i].word] = i % 2 ? 2u : 4294967295u;
    }
    setEntry(item, words);
    select(item);
    for (const auto& f : flags) EXPECT_TRUE(ticked(f.box)) << f.box;
    press("Save");
    auto expected = words;
    for (const auto& f : flags) expected[f.word] = 1;
    EXPECT_EQ(entry(item), expected);
  }
}

// On screen the order is Admiral, General, Commander; in the entry Commander comes first.
TEST_F(CharWindowTest, CommandFlagsGoToTheirOwnWords) {
  select(8);
  for (bool general : {true, false}) {
    SCOPED_TRACE(general ? "General" : "Commander");
    for (const char* box : {"General", "Commander"}) {
      const bool want = (box == std::string_view("General")) == general;
      if (ticked(box) != want) QTest::mouseClick(find<QCheckBox>(w, box), Qt::LeftButton);
      ASSERT_EQ(ticked(box), want) << box;
    }
    press("Save");
    EXPECT_EQ(word(8, 34), general ? 1u : 0u);
    EXPECT_EQ(word(8, 33), general ? 0u : 1u);
  }
}

TEST_F(CharWindowTest, RestoreRevertsFromMemoryAndShowsTheNumbers) {
  select(3);
  const auto disk = diskBytes(RuleFileId::MajorChars);
  const auto before = entry(3);
  enter("CombatEdit", QString::number(before[22] + 3));
  press("Save");
  enter("LeadershipEdit", QString::number(before[24] + 4));
  ASSERT_TRUE(w->unsaved());

  press("Restore");
  EXPECT_EQ(text("CombatEdit"), QString::number(before[22] + 3)) << "the saved value, not disk";
  EXPECT_EQ(text("LeadershipEdit"), QString::number(before[24]));
  EXPECT_EQ(w->fieldValue("Leadership"), before[24]);
  EXPECT_FALSE(w->unsaved());
  EXPECT_EQ(word(3, 22), before[22] + 3);
  EXPECT_EQ(diskBytes(RuleFileId::MajorChars), disk);
  // The numbers stand in place of "N/A" until the next switch, the controls still disabled.
  EXPECT_EQ(text("CostEdit"), QString::number(before[8]));
  EXPECT_EQ(text("MaintenanceEdit"), QString::number(before[9]));
  EXPECT_EQ(text("AIValueEdit"), "0");
  EXPECT_EQ(text("HPModEdit"), QString::number(before[27]));
  for (const char* c : kNeverEnabled) EXPECT_FALSE(enabled(c)) << c;
  EXPECT_FALSE(enabled("ForcePropEdit"));
  EXPECT_TRUE(enabled("Sensei"));

  select(4);
  for (const char* c : kNotApplicable) EXPECT_EQ(text(c), "N/A") << c;
}

// The spinners' limits bind the spinners only: whatever fits 32 bits is accepted, 0 included,
// and a modifier edit takes as many digits as are typed.
TEST_F(CharWindowTest, TypedNumbersAreBoundOnlyByTheirWidth) {
  select(7);  // the force probability is a minor's
  const struct {
    const char* edit;
    const char* field;
    const char* typed;
    std::uint32_t value;
  } cases[] = {
      {"CombatEdit", "Combat", "0", 0},
      {"FacilityResEdit", "FacilityRes", "0", 0},
      {"ForcePropEdit", "ForceProp", "0", 0},
      {"ForceStrEdit", "ForceStr", "0", 0},
      {"EspionageEdit", "Espionage", "256", 256},
      {"CombModEdit", "CombMod", "4294967295", 4294967295u},
      {"DiploModEdit", "DiploMod", "123456", 123456},
      {"LeadershipEdit", "Leadership", "123456", 12345},  // a labelled edit takes 5 characters
  };
  // The zero warning would hold the test in its own event loop; close it, should it appear.
  auto warned = std::make_shared<int>(0);
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [warned] {
    if (auto* box = QApplication::activeModalWidget()) {
      ++*warned;
      box->close();
    }
  });
  closer.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    enter(c.edit, c.typed);
    EXPECT_EQ(w->fieldValue(c.field), c.value);
    EXPECT_EQ(text(c.edit), QString::number(c.value));
  }
  EXPECT_EQ(*warned, 0) << "no box of any kind";
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CharWindowTest, TroopTrainingSpinnerBearsTheEditsName) {
  auto* spinner = find<ui::UpDown>(w, "TroopEditControl");
  ASSERT_NE(spinner, nullptr);
  enter("TroopResEdit", "40");
  spinner->step(+1);
  EXPECT_EQ(w->fieldValue("TroopRes"), 41u);
  EXPECT_EQ(text("TroopResEdit"), "41");
}

// Leaving a major character for a minor one stores into the major file only.
TEST_F(CharWindowTest, QuestionNamesTheCharacterLeft) {
  select(6);
  const auto strength = word(6, 30);
  enter("ForceStrEdit", QString::number(strength + 1));
  answerYesNo(true);
  select(7);
  ASSERT_EQ(modalTexts.size(), 1);
  EXPECT_EQ(modalTexts.front(),
            "The Data for \"202: Fenna Rowe\" has changed. Do you want to save it?");
  EXPECT_EQ(word(6, 30), strength + 1);
  EXPECT_TRUE(app().data().file(RuleFileId::MajorChars).modified());
  EXPECT_FALSE(app().data().file(RuleFileId::MinorChars).modified());
}

}  // namespace

}  // namespace kvn::test
