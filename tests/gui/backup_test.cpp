// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>

#include "gui_fixture.h"
#include "store/backup.h"
#include "store/save_record.h"

namespace kvn::test {
namespace {

using BackupWindowTest = GuiTest;

// The windows do nothing of their own for it: File > Save goes through the data set's save.
TEST_F(BackupWindowTest, FileSaveAfterAnEditKeepsTheFilesAsTheyWere) {
  startApplication();
  const auto before = diskBytes(RuleFileId::CapShips);
  auto& w = openEditor(UnitId::CapShips);
  typeInto(&w, "HullEdit", QString::number(w.fieldValue("Hull") + 1));
  pressTab(&w);
  QTest::mouseClick(find<QPushButton>(&w, "Save"), Qt::LeftButton);
  chooseMenu("Save");
  ASSERT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
  ASSERT_NE(diskBytes(RuleFileId::CapShips), before);

  const Backups backups(dir_.path() / "data-home/korvane-editor/backups");
  const auto all = backups.all();
  ASSERT_EQ(all.size(), 1u);
  const auto kept = backups.read(all[0])[0];
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), before.begin(),
                         before.begin() + static_cast<std::ptrdiff_t>(kept.size())));
}

// A save that was under way when the program ended: the next start-up, or File > Re-Open, puts the
// nine files back and says so in a box, once.
TEST_F(BackupWindowTest, AnInterruptedSaveIsPutRightAndSaidOnce) {
  for (const bool atStartUp : {true, false}) {
    SCOPED_TRACE(atStartUp ? "start-up" : "Re-Open");
    // The data folder as the data set names it, which keys its backups.
    startApplication();
    const std::string folder = app().data().hostFolder();
    if (atStartUp) app_.reset();
    FileImages before;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      before[i] = diskBytes(kCatalogue[i].id);
      before[i].resize(kCatalogue[i].imageSize());
    }
    Backups backups(dir_.path() / "data-home/korvane-editor/backups");
    const BackupInfo kept = backups.keep(folder, before);
    recordSaveUnderWay(backups, kept.dataFolder, kept);
    std::fstream(gdata() / "troopsd.dat", std::ios::in | std::ios::out | std::ios::binary)
        .seekp(kHeaderSize)
        .put('\x7f');
    if (atStartUp) {
      startApplication();
    } else {
      chooseMenu("ReOpen");
    }
    ASSERT_EQ(errors.size(), 1);
    const QString told = errors.takeFirst();
    EXPECT_TRUE(told.contains("did not finish") && told.contains("hold again what they held"))
        << told.toStdString();
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      auto bytes = diskBytes(kCatalogue[i].id);
      bytes.resize(kCatalogue[i].imageSize());
      EXPECT_EQ(bytes, before[i]) << kCatalogue[i].name;
    }
    chooseMenu("ReOpen");
    EXPECT_TRUE(errors.isEmpty()) << "said once";
    app_.reset();
  }
}

}  // namespace
}  // namespace kvn::test
