// SPDX-License-Identifier: GPL-3.0-or-later
// File > Save after another program changed the rule files: the open windows show their entries
// as saved, and edits that a window has not stored yet stay in it.

#include <QLineEdit>

#include "gui/editors/record_editor.h"
#include "gui_fixture.h"
#include "store/backup.h"

namespace kvn::test {
namespace {

using SaveMergeWindowTest = GuiTest;

constexpr std::size_t kFirstCost = kHeaderSize + 4 * 8;
constexpr std::uint32_t kOtherCost = 4321;

std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | bytes.at(at + static_cast<std::size_t>(b));
  return v;
}

TEST_F(SaveMergeWindowTest, WindowsShowTheSavedEntryAndKeepEditsNotStored) {
  enum class Left { Nothing, Committed, Typed };
  const struct {
    const char* name;
    UnitId unit;
    RuleFileId file;
    Left left;  // in the window's first entry when File > Save comes
  } windows[] = {
      {"nothing", UnitId::CapShips, RuleFileId::CapShips, Left::Nothing},
      {"a committed edit", UnitId::Fighters, RuleFileId::Fighters, Left::Committed},
      // The last one opened: its edit keeps the focus.
      {"text typed, edit not left", UnitId::Troops, RuleFileId::Troops, Left::Typed},
  };
  startApplication();
  std::vector<ui::RecordEditor*> opened;
  std::vector<QString> costShown;
  for (const auto& w : windows) {
    auto& window = openEditor(w.unit);
    opened.push_back(&window);
    costShown.push_back(QString::number(window.fieldValue("Cost")));
    if (w.left != Left::Nothing) typeInto(&window, "MaintenanceEdit", "321");
    if (w.left == Left::Committed) pressTab(&window);
  }
  // Another program changes the first entry of each file while the windows are open.
  for (const auto& w : windows) {
    auto disk = diskBytes(w.file);
    for (std::size_t b = 0; b < 4; ++b) {
      disk.at(kFirstCost + b) = static_cast<std::uint8_t>(kOtherCost >> (8 * b));
    }
    writeDiskBytes(w.file, disk);
  }

  chooseMenu("Save");
  settle();
  ASSERT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
  for (std::size_t i = 0; i < std::size(windows); ++i) {
    const auto& w = windows[i];
    SCOPED_TRACE(w.name);
    ui::RecordEditor& window = *opened[i];
    // No window stored anything: the other program's cost stands, on disk and in the image.
    EXPECT_EQ(wordAt(diskBytes(w.file), kFirstCost), kOtherCost);
    EXPECT_EQ(imageWord(app(), w.file, 1, 8), kOtherCost);
    const QString cost = find<QLineEdit>(&window, "CostEdit")->text();
    if (w.left == Left::Nothing) {
      EXPECT_EQ(cost, QString::number(kOtherCost));
      EXPECT_EQ(window.fieldValue("Cost"), kOtherCost);
      EXPECT_EQ(window.statusText(0), "Saved");
    } else {
      EXPECT_EQ(cost, costShown[i]);
      EXPECT_EQ(find<QLineEdit>(&window, "MaintenanceEdit")->text(), "321");
    }
    if (w.left == Left::Committed) {
      EXPECT_TRUE(window.unsaved());
      EXPECT_EQ(window.statusText(0), "NOT Saved !");
    }
  }

  // Stored and saved now, the fighter window's entry is the one written, whole; the other
  // program's cost of it is in the backup that the first save took.
  ui::RecordEditor& fighters = *opened[1];
  QTest::mouseClick(find<QPushButton>(&fighters, "Save"), Qt::LeftButton);
  chooseMenu("Save");
  ASSERT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
  const auto disk = diskBytes(RuleFileId::Fighters);
  EXPECT_EQ(QString::number(wordAt(disk, kFirstCost)), costShown[1]);
  EXPECT_EQ(wordAt(disk, kFirstCost + 4), 321u);
  const Backups backups(dir_.path() / "data-home/korvane-editor/backups");
  const auto all = backups.all();
  ASSERT_FALSE(all.empty());
  const auto kept = backups.read(all.back());
  EXPECT_EQ(wordAt(kept[static_cast<int>(RuleFileId::Fighters)], kFirstCost), kOtherCost);
}

}  // namespace
}  // namespace kvn::test
