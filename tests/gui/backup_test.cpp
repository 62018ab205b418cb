// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/backup.h"
#include "gui_fixture.h"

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

}  // namespace
}  // namespace kvn::test
