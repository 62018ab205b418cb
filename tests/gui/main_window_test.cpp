// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <chrono>
#include <filesystem>
#include <functional>

#include "../core/lock_holder.h"
#include "base/errors.h"
#include "gui/editors/record_editor.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

class MainWindowTest : public GuiTest {
 protected:
  std::vector<std::vector<std::uint8_t>> disk() const {
    std::vector<std::vector<std::uint8_t>> all;
    for (const auto& shape : kCatalogue) all.push_back(diskBytes(shape.id));
    return all;
  }
  // Stores a changed hull strength of ship 1 into the image, as Save in its window does.
  void storeAChange() {
    auto& w = openEditor(UnitId::CapShips);
    typeInto(&w, "HullEdit", QString::number(w.fieldValue("Hull") + 1));
    pressTab(&w);
    QTest::mouseClick(find<QPushButton>(&w, "Save"), Qt::LeftButton);
    ASSERT_TRUE(app().data().anyModified());
  }
};

TEST_F(MainWindowTest, ExitWithoutChangesAsksNothing) {
  startApplication();
  QSignalSpy ended(&app().mainWindow(), &ui::TMainWindow::ended);
  chooseMenu("Exit");
  EXPECT_EQ(ended.count(), 1);
  EXPECT_TRUE(modalTexts.isEmpty());
}

TEST_F(MainWindowTest, ExitQuestionDecidesWhetherFilesAreWritten) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    startApplication();
    const auto before = disk();
    storeAChange();
    QSignalSpy ended(&app().mainWindow(), &ui::TMainWindow::ended);
    answerYesNo(yes);
    chooseMenu("Exit");
    ASSERT_EQ(modalTexts.size(), 1);
    EXPECT_EQ(modalTexts.takeFirst(),
              "You did not saved your changes to disk. Do you want to save them now?");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(diskBytes(RuleFileId::CapShips) != before[0], yes);
    for (std::size_t i = 1; i < before.size(); ++i) EXPECT_EQ(disk()[i], before[i]);
    app_.reset();
  }
}

TEST_F(MainWindowTest, ClosingTheMainWindowRunsTheSameQuestion) {
  startApplication();
  storeAChange();
  QSignalSpy ended(&app().mainWindow(), &ui::TMainWindow::ended);
  answerYesNo(false);
  EXPECT_TRUE(app().mainWindow().close());
  EXPECT_EQ(modalTexts.size(), 1);
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(MainWindowTest, AFailedSaveAbandonsTheExit) {
  startApplication();
  storeAChange();
  // Nobody may write: the file counts as read-only.
  std::filesystem::permissions(gdata() / "troopsd.dat", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read);
  QSignalSpy ended(&app().mainWindow(), &ui::TMainWindow::ended);
  answerYesNo(true);
  EXPECT_FALSE(app().mainWindow().close());
  EXPECT_EQ(errors, QStringList{"Not saved: cannot read troopsd.dat in " +
                                QString::fromStdString(app().data().hostFolder()) +
                                ": File access denied; no rule file was written."});
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(app().data().anyModified());
}

// Another program holds the folder's lock and does not let go (stopped in a terminal, say): the
// editor gives up after its patience, writes nothing and keeps the edit, and a later save writes
// it once the lock is free. The same for every way into a save.
TEST_F(MainWindowTest, ASaveGivesUpOnALockHeldTooLong) {
  const struct {
    const char* name;
    std::function<void()> save;
  } ways[] = {
      {"File > Save", [this] { chooseMenu("Save"); }},
      {"the exit question's Yes",
       [this] {
         QSignalSpy ended(&app().mainWindow(), &ui::TMainWindow::ended);
         answerYesNo(true);
         EXPECT_FALSE(app().mainWindow().close()) << "the exit went on";
         EXPECT_EQ(ended.count(), 0);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    startApplication();
    app().data().limitLockWait(std::chrono::milliseconds(300));
    storeAChange();
    const auto before = disk();
    {
      const LockHolder other(gdata());
      way.save();
      ASSERT_EQ(errors.size(), 1);
      const std::string error = errors.takeFirst().toStdString();
      EXPECT_TRUE(error.starts_with("Another program is changing the rule files in ")) << error;
      EXPECT_TRUE(error.ends_with(". Nothing was written; try again when it has finished."))
          << error;
      EXPECT_EQ(disk(), before);
      EXPECT_TRUE(app().data().anyModified());
    }
    chooseMenu("Save");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    EXPECT_NE(diskBytes(RuleFileId::CapShips), before[0]) << "the edit was lost";
    EXPECT_FALSE(app().data().anyModified());
    app_.reset();
    modalTexts.clear();
  }
}

TEST_F(MainWindowTest, SaveWritesStoredChangesOnly) {
  startApplication();
  auto& w = openEditor(UnitId::CapShips);
  const auto before = disk();
  // Typed and committed, but not stored with the window's Save: not part of the image.
  typeInto(&w, "SensorsEdit", "55");
  pressTab(&w);
  chooseMenu("Save");
  EXPECT_EQ(disk(), before);
  QTest::mouseClick(find<QPushButton>(&w, "Save"), Qt::LeftButton);
  chooseMenu("Save");
  EXPECT_FALSE(app().data().anyModified());
  const auto after = diskBytes(RuleFileId::CapShips);
  // Only word 13 of ship 1 changed (flags were already normal in the file or become so).
  std::uint32_t words[50];
  app().data().file(RuleFileId::CapShips).readEntry(1, words);
  EXPECT_EQ(words[13], 55u);
  EXPECT_EQ(after.size(), before[0].size()) << "the tail past the image stays";
}

TEST_F(MainWindowTest, ReOpenDiscardsStoredChanges) {
  startApplication();
  const auto before = disk();
  storeAChange();
  chooseMenu("ReOpen");
  EXPECT_FALSE(app().data().anyModified());
  EXPECT_TRUE(modalTexts.isEmpty());
  const auto image = app().data().file(RuleFileId::CapShips).image();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), before[0].begin()));
}

TEST_F(MainWindowTest, AMissingFileAtStartUpIsReportedAndNothingIsDestroyed) {
  const auto specOps = diskBytes(RuleFileId::SpecOps);
  std::filesystem::remove(gdata() / "specfcsd.dat");
  const auto before = disk();
  startApplication();
  EXPECT_EQ(errors, QStringList{"File not found."});
  for (const auto& shape : kCatalogue) {
    const auto image = app().data().file(shape.id).image();
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](auto b) { return b == 0; }))
        << shape.name;
  }
  // Saving the zeros would wipe every file that opens: refused before anything is written.
  storeAChange();
  chooseMenu("Save");
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[1].contains("capshpsd.dat")) << errors[1].toStdString();
  EXPECT_EQ(disk(), before);
  EXPECT_TRUE(app().data().anyModified());

  // Once the file is back, Re-Open reads everything and Save works again.
  writeDiskBytes(RuleFileId::SpecOps, specOps);
  chooseMenu("ReOpen");
  chooseMenu("Save");
  EXPECT_EQ(errors.size(), 2);
  EXPECT_EQ(diskBytes(RuleFileId::CapShips), before[0]);
}

TEST_F(MainWindowTest, HelpContentsDoesNothingAndEditItemsFollowTheirWindows) {
  startApplication();
  chooseMenu("Contents");
  EXPECT_TRUE(modalTexts.isEmpty());
  EXPECT_TRUE(errors.isEmpty());
  const std::pair<UnitId, const char*> items[] = {
      {UnitId::CapShips, "CapShips"}, {UnitId::Fighters, "Fighters"},
      {UnitId::Troops, "Troops"},     {UnitId::SpecOps, "SpecOps"},
      {UnitId::Characters, "Majors"}, {UnitId::Structures, "Structures"}};
  for (const auto& [unit, name] : items) {
    auto* item = app().mainWindow().findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->isEnabled(), app().editor(unit) != nullptr) << name;
  }
}

TEST_F(MainWindowTest, TheErrorBoxShowsTheMessageWithItsFullStop) {
  ui::setErrorPresenter({});
  QString title, text;
  bool critical = false;
  whenModal([&](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    title = message->windowTitle();
    text = message->text();
    critical = message->icon() == QMessageBox::Critical;
    message->accept();
  });
  ui::runGuarded([] { throw kvn::RangeError(); });
  EXPECT_EQ(title, "Korvane: Editor");
  EXPECT_EQ(text, "Range check error.");
  EXPECT_TRUE(critical);
}

TEST(ErrorReport, FullStopOnlyAfterCharactersThatSortAfterIt) {
  const std::pair<const char*, const char*> cases[] = {{"File not found", "File not found."},
                                                       {"I/O error 13", "I/O error 13."},
                                                       {"Done.", "Done."},
                                                       {"(see above)", "(see above)"},
                                                       {"a-", "a-"},
                                                       {"a/", "a/."},
                                                       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ui::withFullStop(in), out) << in;
}

TEST_F(MainWindowTest, TheQuestionIsNoUnlessYesIsPressed) {
  startApplication();
  auto& q = app().yesNo();
  const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
      // Before any button was clicked, Enter presses the default "Yes".
      {"Enter", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Return); }},
      {"Yes", [this](QWidget* b) { clickButton(b, "OKBtn"); }},
      {"No", [this](QWidget* b) { clickButton(b, "CancelBtn"); }},
      {"Esc", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); }},
      {"close box", [](QWidget* b) { b->close(); }},
  };
  for (const auto& [how, answer] : ways) {
    whenModal(answer);
    EXPECT_EQ(q.AskYesNo("Question?"), std::string(how) == "Yes" || std::string(how) == "Enter")
        << how;
  }
  // A long question wraps within its label.
  auto* label = find<QLabel>(&q, "WarningLabel");
  label->setText(QString("The Data for \"%1\" has changed. Do you want to save it?")
                     .arg(QString("401: ") + QString(40, 'W')));
  EXPECT_LE(label->heightForWidth(label->width()), label->height());
}

}  // namespace

}  // namespace kvn::test
