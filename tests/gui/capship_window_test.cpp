// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

class CapShipWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    startApplication();
    w = &openEditor(UnitId::CapShips);
  }
  QString text(const char* edit) { return find<QLineEdit>(w, edit)->text(); }

  ui::RecordEditor* w = nullptr;
};

TEST_F(CapShipWindowTest, FirstActivationShowsTheFirstShip) {
  EXPECT_EQ(w->currentIndex(), 1);
  EXPECT_EQ(find<QListWidget>(w, "CapShipList")->currentRow(), 0);
  EXPECT_EQ(w->statusText(0), "Saved");
  EXPECT_EQ(w->statusText(1), "001: Alder Picket");
  EXPECT_FALSE(w->unsaved());
  EXPECT_EQ(text("CostEdit").toUInt(), imageWord(app(), RuleFileId::CapShips, 1, 8));
  EXPECT_EQ(text("SLasEdit").toUInt(), imageWord(app(), RuleFileId::CapShips, 1, 30));
  EXPECT_EQ(text("TroopsEdit").toUInt(), imageWord(app(), RuleFileId::CapShips, 1, 48));
}

TEST_F(CapShipWindowTest, LeavingAnEditCommitsWhatWasTyped) {
  typeInto(w, "HullEdit", "0010");
  EXPECT_EQ(w->statusText(0), "Saved") << "nothing is committed while typing";
  pressTab(w);
  EXPECT_EQ(w->fieldValue("Hull"), 10u);
  EXPECT_EQ(text("HullEdit"), "10");
  EXPECT_TRUE(w->unsaved());
  EXPECT_EQ(w->statusText(0), "NOT Saved !");
}

TEST_F(CapShipWindowTest, LeavingAnUnchangedEditShowsNotSavedButKeepsUnsaved) {
  find<QLineEdit>(w, "SensorsEdit")->setFocus(Qt::MouseFocusReason);
  pressTab(w);
  EXPECT_EQ(w->statusText(0), "NOT Saved !");
  EXPECT_FALSE(w->unsaved());
}

TEST_F(CapShipWindowTest, SwitchingAsksAboutTheEntryLeft) {
  // No first: the modified flag then tells whether anything was stored.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    clickItem(w, "CapShipList", 1);
    const auto before = imageWord(app(), RuleFileId::CapShips, 1, 38);
    typeInto(w, "HullEdit", QString::number(before + 1));
    answerYesNo(yes);
    clickItem(w, "CapShipList", 5);
    ASSERT_EQ(modalTexts.size(), 1);
    EXPECT_EQ(modalTexts.takeFirst(),
              "The Data for \"001: Alder Picket\" has changed. Do you want to save it?");
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 1, 38), yes ? before + 1 : before);
    EXPECT_EQ(app().data().file(RuleFileId::CapShips).modified(), yes);
    EXPECT_EQ(w->currentIndex(), 5);
    EXPECT_EQ(w->statusText(1), "005: Eskerby Frigate");
    EXPECT_FALSE(w->unsaved());
  }
}

TEST_F(CapShipWindowTest, RestoreReadsTheFileFromDiskAgain) {
  const auto disk = diskBytes(RuleFileId::CapShips);
  const auto hull = imageWord(app(), RuleFileId::CapShips, 1, 38);
  // Stored changes to two ships, both lost by Restore.
  typeInto(w, "HullEdit", QString::number(hull + 5));
  pressTab(w);
  QTest::mouseClick(find<QPushButton>(w, "Save"), Qt::LeftButton);
  clickItem(w, "CapShipList", 2);
  typeInto(w, "SensorsEdit", "3");
  pressTab(w);
  QTest::mouseClick(find<QPushButton>(w, "Save"), Qt::LeftButton);
  clickItem(w, "CapShipList", 1);
  EXPECT_EQ(text("HullEdit").toUInt(), hull + 5);

  QTest::mouseClick(find<QPushButton>(w, "Restore"), Qt::LeftButton);
  EXPECT_EQ(text("HullEdit").toUInt(), hull);
  const auto image = app().data().file(RuleFileId::CapShips).image();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), disk.begin()));
  EXPECT_TRUE(app().data().file(RuleFileId::CapShips).modified()) << "Restore leaves the flag";
}

TEST_F(CapShipWindowTest, ZeroInCostOrMaintenanceIsRefused) {
  for (const char* edit : {"CostEdit", "MaintenanceEdit"}) {
    SCOPED_TRACE(edit);
    const QString before = text(edit);
    typeInto(w, edit, "0");
    whenModal([this](QWidget* box) { clickButton(box, "CancelBtn"); });
    pressTab(w);
    ASSERT_EQ(modalTexts.size(), 1);
    EXPECT_EQ(modalTexts.takeFirst(), "Warning !!! NEVER set Cost or Maintenance to Zero !");
    EXPECT_EQ(text(edit), before);
    EXPECT_EQ(w->statusText(0), "NOT Saved !");
  }
  EXPECT_EQ(w->fieldValue("Cost"), imageWord(app(), RuleFileId::CapShips, 1, 8));
  EXPECT_EQ(w->fieldValue("Maintenance"), imageWord(app(), RuleFileId::CapShips, 1, 9));
  // 0 is fine anywhere else.
  typeInto(w, "AIValueEdit", "0");
  pressTab(w);
  EXPECT_EQ(w->fieldValue("AIValue"), 0u);
  EXPECT_TRUE(modalTexts.isEmpty());
}

// How a test closes a modal box, and whether another window of the program comes forward as it
// closes, as Windows brings the next window in its order forward when a box disappears.
enum class Closing { Button, Escape, CloseBox };

void closeBox(QWidget* box, Closing how) {
  switch (how) {
    case Closing::Button:
      QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
      break;
    case Closing::Escape:
      QTest::keyClick(box, Qt::Key_Escape);
      break;
    case Closing::CloseBox:
      box->close();
      break;
  }
}

TEST_F(CapShipWindowTest, ClosingTheZeroWarningIsNoActivation) {
  const struct {
    Closing how;
    bool otherWindowForward;
  } cases[] = {{Closing::CloseBox, false}, {Closing::Escape, false}, {Closing::CloseBox, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "closed by " << static_cast<int>(c.how) << ", other window "
                                    << (c.otherWindowForward ? "forward" : "not forward"));
    const QString hull = QString::number(w->fieldValue("Hull") + 1);
    typeInto(w, "HullEdit", hull);
    pressTab(w);
    typeInto(w, "CostEdit", "0");
    whenModal([&](QWidget* box) {
      EXPECT_EQ(box->windowHandle()->transientParent(), w->windowHandle())
          << "the box belongs to the window below it";
      closeBox(box, c.how);
      if (c.otherWindowForward) app().mainWindow().activateWindow();
      // A question that must not come is answered, so that it fails the test rather than hang it.
      answerYesNo(false);
    });
    pressTab(w);
    QTest::qWait(50);
    settle();
    // Back from the box: no unsaved question, and the typed hull is still on screen.
    EXPECT_EQ(modalTexts.size(), 1) << modalTexts.join(" / ").toStdString();
    modalTexts.clear();
    for (auto& t : pendingAnswers_) {
      if (t) t->stop();
    }
    EXPECT_TRUE(w->unsaved());
    EXPECT_EQ(text("HullEdit"), hull);
  }
}

TEST_F(CapShipWindowTest, NegativeNumbersReachTheErrorReport) {
  const auto hull = w->fieldValue("Hull");
  typeInto(w, "HullEdit", "-1");
  pressTab(w);
  EXPECT_EQ(errors, QStringList{"Range check error."});
  EXPECT_EQ(w->fieldValue("Hull"), hull);
  EXPECT_EQ(text("HullEdit"), "-1") << "the rejected text stays";
  EXPECT_FALSE(w->unsaved());
  EXPECT_EQ(w->statusText(0), "Saved");
}

// A click in the list moves the focus out of the edit, whose commit opens a modal box; the box
// takes the release of the click, as a real display gives it the pointer. The commit still comes
// first, then the question about the entry left, then the item clicked: list, status panel and
// the entry that Save stores into agree.
TEST_F(CapShipWindowTest, AListClickWhoseCommitOpensABoxStillSwitches) {
  const struct {
    const char* edit;
    int word;
    const char* text;
    const char* box;
    Closing how;
    bool otherWindowForward;
  } cases[] = {
      {"CostEdit", 8, "0", "Warning !!! NEVER set Cost or Maintenance to Zero !", Closing::Button,
       false},
      {"CostEdit", 8, "0", "Warning !!! NEVER set Cost or Maintenance to Zero !", Closing::Escape,
       true},
      {"MaintenanceEdit", 9, "0", "Warning !!! NEVER set Cost or Maintenance to Zero !",
       Closing::CloseBox, true},
      {"HullEdit", 38, "-1", "Range check error.", Closing::Button, false},
      {"HullEdit", 38, "-1", "Range check error.", Closing::Escape, true},
  };
  // The real error box, not the fixture's list of reports.
  ui::setErrorPresenter({});
  auto* list = find<QListWidget>(w, "CapShipList");
  QWindow* window = w->windowHandle();
  int left = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.edit << " closed by " << static_cast<int>(c.how) << ", other window "
                 << (c.otherWindowForward ? "forward" : "not forward"));
    const int clicked = left + 4;
    const QPoint at =
        list->viewport()->mapTo(w, list->visualItemRect(list->item(clicked - 1)).center());
    const auto sensors = w->fieldValue("Sensors") + 1;
    typeInto(w, "SensorsEdit", QString::number(sensors));
    pressTab(w);
    typeInto(w, c.edit, c.text);
    whenModal([&](QWidget* box) {
      QTest::mouseRelease(window, Qt::LeftButton, {}, at);
      answerYesNo(true);
      closeBox(box, c.how);
      if (c.otherWindowForward) app().mainWindow().activateWindow();
    });
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::qWait(50);
    settle();

    ASSERT_EQ(modalTexts.size(), 2);
    EXPECT_TRUE(modalTexts[0].contains(c.box)) << modalTexts[0].toStdString();
    EXPECT_EQ(modalTexts[1], "The Data for \"" +
                                 QString::fromStdString(unitOf(UnitId::CapShips).listText(left)) +
                                 "\" has changed. Do you want to save it?");
    modalTexts.clear();
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, left, 13), sensors) << "Yes stored it";
    EXPECT_EQ(w->currentIndex(), clicked);
    EXPECT_EQ(list->currentRow(), clicked - 1);
    EXPECT_EQ(w->statusText(1), QString::fromStdString(unitOf(UnitId::CapShips).listText(clicked)));
    EXPECT_EQ(text(c.edit).toUInt(), imageWord(app(), RuleFileId::CapShips, clicked, c.word));
    EXPECT_FALSE(w->unsaved());

    const auto hull = imageWord(app(), RuleFileId::CapShips, left, 38);
    typeInto(w, "HullEdit", "4321");
    pressTab(w);
    QTest::mouseClick(find<QPushButton>(w, "Save"), Qt::LeftButton);
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, clicked, 38), 4321u);
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, left, 38), hull);
    left = clicked;
  }
}

TEST_F(CapShipWindowTest, RejectedTextFallsBackToTheFieldsOwnValue) {
  const auto maintenance = w->fieldValue("Maintenance");
  typeInto(w, "MaintenanceEdit", "12 ");
  pressTab(w);
  EXPECT_EQ(text("MaintenanceEdit").toUInt(), maintenance);
  EXPECT_EQ(w->fieldValue("Maintenance"), maintenance);
}

TEST_F(CapShipWindowTest, TypedLimitsBindTypingButNotTheSpinner) {
  typeInto(w, "FTLasEdit", "123456");
  EXPECT_EQ(text("FTLasEdit"), "1234");
  typeInto(w, "CostEdit", "6000000");
  EXPECT_EQ(text("CostEdit"), "60000");

  typeInto(w, "FTLasEdit", "9999");
  auto* spinner = find<ui::UpDown>(w, "FTLasControl");
  spinner->step(+1);
  EXPECT_EQ(text("FTLasEdit"), "10000");
  EXPECT_EQ(w->fieldValue("FTLas"), 10000u);
  spinner->step(+1);
  EXPECT_EQ(text("FTLasEdit"), "10000") << "no step past the maximum";

  // Typed values above the spinner's maximum are accepted.
  typeInto(w, "CostEdit", "600");
  pressTab(w);
  EXPECT_EQ(w->fieldValue("Cost"), 600u);
  find<ui::UpDown>(w, "CostControl")->step(-1);
  EXPECT_EQ(text("CostEdit"), "499") << "the spinner steps from within its limits";
}

TEST_F(CapShipWindowTest, AStoredNumberLongerThanTheLimitTakesNoTypedDigit) {
  auto& file = app().data().file(RuleFileId::CapShips);
  std::vector<std::uint32_t> words(file.shape().wordsPerEntry);
  file.readEntry(1, words);
  words[8] = 123456;
  file.writeEntry(1, words);
  clickItem(w, "CapShipList", 2);
  clickItem(w, "CapShipList", 1);
  ASSERT_EQ(text("CostEdit"), "123456");

  auto* edit = find<QLineEdit>(w, "CostEdit");
  edit->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, '7');
  EXPECT_EQ(text("CostEdit"), "123456");
  pressTab(w);
  QTest::mouseClick(find<QPushButton>(w, "Save"), Qt::LeftButton);
  EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 1, 8), 123456u);
}

TEST_F(CapShipWindowTest, AHeldArrowStepsUntilReleased) {
  typeInto(w, "SensorsEdit", "10");
  auto* spinner = find<ui::UpDown>(w, "SensorsControl");
  // Through the window, as the platform delivers them, so that the application sees the button
  // held.
  QWindow* window = w->windowHandle();
  const QPoint upper = spinner->mapTo(w, QPoint(6, 5)), lower = spinner->mapTo(w, QPoint(6, 16));
  QTest::mousePress(window, Qt::LeftButton, {}, upper);
  EXPECT_EQ(text("SensorsEdit"), "11") << "the press steps at once";
  EXPECT_TRUE(QTest::qWaitFor([&] { return text("SensorsEdit").toInt() >= 14; }, 5000));
  QTest::mouseRelease(window, Qt::LeftButton, {}, upper);
  const QString released = text("SensorsEdit");
  QTest::qWait(400);
  EXPECT_EQ(text("SensorsEdit"), released) << "no step after the release";
  EXPECT_EQ(w->fieldValue("Sensors"), released.toUInt());

  QTest::mouseClick(window, Qt::LeftButton, {}, lower);
  EXPECT_EQ(text("SensorsEdit").toInt(), released.toInt() - 1);
}

TEST_F(CapShipWindowTest, ArrowKeysStepTheSpinner) {
  typeInto(w, "SensorsEdit", "41");
  QTest::keyClick(find<QLineEdit>(w, "SensorsEdit"), Qt::Key_Up);
  EXPECT_EQ(text("SensorsEdit"), "42");
  EXPECT_EQ(w->fieldValue("Sensors"), 42u);
  QTest::keyClick(find<QLineEdit>(w, "SensorsEdit"), Qt::Key_Down);
  EXPECT_EQ(w->fieldValue("Sensors"), 41u);
}

TEST_F(CapShipWindowTest, EnterSavesWithoutCommittingTheEditBeingTyped) {
  const auto hull = w->fieldValue("Hull");
  typeInto(w, "HullEdit", QString::number(hull + 7));
  QTest::keyClick(find<QLineEdit>(w, "HullEdit"), Qt::Key_Return);
  EXPECT_TRUE(app().data().file(RuleFileId::CapShips).modified());
  EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 1, 38), hull);
  EXPECT_EQ(w->statusText(0), "Saved");
  pressTab(w);
  EXPECT_EQ(w->statusText(0), "NOT Saved !");
  EXPECT_TRUE(w->unsaved());
}

TEST_F(CapShipWindowTest, GravityWellIsStoredAsAPairOfWords) {
  auto* box = find<QCheckBox>(w, "GravWellBox");
  for (bool on : {true, false}) {
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(w->unsaved());
    QTest::mouseClick(find<QPushButton>(w, "Save"), Qt::LeftButton);
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 1, 41), on ? 4u : 0u);
    EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 1, 42), on ? 100u : 0u);
  }
}

TEST_F(CapShipWindowTest, ActivationReloadsTheSelectedEntry) {
  const QString sensors = text("SensorsEdit");
  typeInto(w, "SensorsEdit", "99999");
  activate(&app().mainWindow());
  activate(w);
  EXPECT_EQ(text("SensorsEdit"), sensors);
  EXPECT_TRUE(modalTexts.isEmpty());
}

TEST_F(CapShipWindowTest, CloseAsksAndTheStateSurvives) {
  clickItem(w, "CapShipList", 3);
  typeInto(w, "HullEdit", "4321");
  pressTab(w);
  answerYesNo(true);
  QTest::mouseClick(find<QPushButton>(w, "CloseBtn"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(imageWord(app(), RuleFileId::CapShips, 3, 38), 4321u);
  openEditor(UnitId::CapShips);
  EXPECT_EQ(modalTexts.size(), 1) << "the next activation asks nothing";
  EXPECT_EQ(w->currentIndex(), 3);
  EXPECT_EQ(text("HullEdit"), "4321");
}

}  // namespace

}  // namespace kvn::test
