// SPDX-License-Identifier: GPL-3.0-or-later
// The backups a save keeps: over a generated prefix, with the backups in a folder of the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/ascii_case.h"
#include "base/errors.h"
#include "demo_prefix.h"
#include "platform/posix/posix_file_access.h"
#include "platform/posix/wine_registry.h"
#include "store/backup.h"
#include "store/rule_data_set.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override { data_.keepBackupsIn(root_); }

  // The rule files as they are on disk, whole (tails included), in catalogue order.
  std::vector<Bytes> disk() const {
    std::vector<Bytes> all;
    for (const auto& shape : kCatalogue) {
      for (const auto& entry : fs::directory_iterator(gdata_)) {
        if (!equalIgnoringAsciiCase(entry.path().filename().string(), shape.name)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return all;
  }

  // Changes a byte of every image, as stored edits would.
  static void editEveryFile(RuleDataSet& data, std::uint8_t value) {
    for (const auto& shape : kCatalogue) data.file(shape.id).image()[kHeaderSize] = value;
  }

  Backups backups() const { return Backups(root_); }

  test::TempDir dir_;
  // Upper-case names in a 64-bit prefix: the backup must find the files as the save does.
  fs::path gdata_ =
      demo::writeDemoPrefix(dir_.path() / "prefix", {.win64 = true, .upperCaseNames = true});
  fs::path root_ = dir_.path() / "backups";
  WineRegistry registry_{dir_.path() / "prefix"};
  PosixFileAccess files_{HostPathMapper(dir_.path() / "prefix")};
  RuleDataSet data_{registry_, files_};
};

TEST_F(BackupTest, EverySaveKeepsTheBytesItReplaces) {
  data_.LoadAll();
  EXPECT_EQ(data_.hostFolder(), fs::canonical(gdata_).string());
  // Written by another program after the load: what the save replaces is this, not the image.
  auto before = disk();
  before[2][kHeaderSize + 1] ^= 0xff;
  std::fstream(gdata_ / "TROOPSD.DAT", std::ios::in | std::ios::out | std::ios::binary)
      .seekp(kHeaderSize + 1)
      .put(static_cast<char>(before[2][kHeaderSize + 1]));

  editEveryFile(data_, 0xa1);
  data_.SaveAll();
  editEveryFile(data_, 0xa2);
  data_.SaveAll();

  const auto kept = backups().of(data_.hostFolder());
  ASSERT_EQ(kept.size(), 2u) << "the second save keeps what the first wrote";
  EXPECT_EQ(kept[0].id, "1");
  EXPECT_FALSE(kept[1].original);
  EXPECT_EQ(backups().read(kept[1])[0][kHeaderSize], 0xa1);
  EXPECT_TRUE(kept[0].original);
  EXPECT_EQ(kept[0].dataFolder, data_.hostFolder());
  EXPECT_FALSE(kept[0].time.empty());
  const FileImages images = backups().read(kept[0]);
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    SCOPED_TRACE(std::string(kCatalogue[i].name));
    const Bytes image(before[i].begin(), before[i].begin() + kCatalogue[i].imageSize());
    EXPECT_EQ(images[i], image);
    EXPECT_EQ(disk()[i][kHeaderSize], 0xa2);
  }

  // The next run keeps the files as the last run left them.
  RuleDataSet next(registry_, files_);
  next.keepBackupsIn(root_);
  next.LoadAll();
  next.SaveAll();
  ASSERT_EQ(backups().of(data_.hostFolder()).size(), 3u);
  EXPECT_EQ(backups().read(backups().of(data_.hostFolder())[2])[0][kHeaderSize], 0xa2);
  // A save of bytes that this run's backup already holds takes none.
  next.SaveAll();
  EXPECT_EQ(backups().of(data_.hostFolder()).size(), 3u);
}

TEST_F(BackupTest, ASaveThatCannotKeepItsBackupWritesNothing) {
  const struct {
    const char* label;
    std::function<void()> breakIt;
    const char* message;
    const char* cause;
  } cases[] = {
      {"backup folder is a file", [&] { dir_.write("backups", ""); },
       "Not saved: cannot write a backup to ", "Not a directory"},
      {"rule file shortened on disk", [&] { fs::resize_file(gdata_ / "MJCHARSD.DAT", 10); },
       "Not saved: cannot read mjcharsd.dat in ", "Read beyond end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A run of its own: the first save of a run is the one that keeps a backup.
    RuleDataSet run(registry_, files_);
    run.keepBackupsIn(root_);
    run.LoadAll();
    c.breakIt();
    const auto before = disk();
    editEveryFile(run, 0x5a);
    run.file(RuleFileId::CapShips).setModified(true);
    try {
      run.SaveAll();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
    EXPECT_EQ(disk(), before);
    EXPECT_TRUE(run.file(RuleFileId::CapShips).modified());
    EXPECT_TRUE(backups().all().empty());

    // A failed backup does not count: once the fault is gone, the next save takes one.
    fs::remove_all(root_);
    demo::writeDemoPrefix(dir_.path() / "prefix", {.win64 = true, .upperCaseNames = true});
    run.SaveAll();
    EXPECT_EQ(backups().of(run.hostFolder()).size(), 1u);
    fs::remove_all(root_);
  }
}

TEST_F(BackupTest, TheOriginalAndTheNewestTenAreKept) {
  const std::string folder = "/games/one/GDATA";
  for (std::uint8_t run = 1; run <= 13; ++run) {
    FileImages images;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      images[i].assign(kCatalogue[i].imageSize(), run);
    }
    EXPECT_EQ(backups().keep(folder, images).id, std::to_string(run));
  }
  backups().keep("/games/two/GDATA", FileImages{});

  std::vector<std::string> ids;
  for (const auto& b : backups().of(folder)) ids.push_back(b.id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"1", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
  const auto all = backups().all();
  ASSERT_EQ(all.size(), 12u);
  EXPECT_TRUE(all[0].original);
  EXPECT_EQ(all[0].dataFolder, folder);
  EXPECT_EQ(backups().read(all[0])[8], Bytes(kCatalogue[8].imageSize(), 1));
  EXPECT_TRUE(all[11].original);
  EXPECT_EQ(all[11].dataFolder, "/games/two/GDATA");
  EXPECT_THROW(backups().read(all[11]), Error) << "a backup of empty files is no backup";
}

}  // namespace
}  // namespace kvn
