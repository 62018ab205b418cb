// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <fstream>
#include <functional>

#include "cli_fixture.h"
#include "store/backup.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Backups taken through the prefix are found through the folder itself: one set per folder.
// (Windows has no prefix: there both go through the folder.)
TEST_F(RulesTest, RestoreBringsBackTheExactBytes) {
  const std::string prefixArg = kWinePrefixes ? "--prefix=" + prefix().string() : dataArg();
  const auto original = folderBytes(data());
  ASSERT_EQ(runRules({prefixArg, "set", "capships", "7", "Cost=120"}).status, 0);
  const auto afterFirst = folderBytes(data());
  ASSERT_EQ(runRules({prefixArg, "set", "capships", "7", "Cost=130"}).status, 0);

  const auto list = runRules({"backup", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  const auto lines = linesOf(list.out);
  ASSERT_EQ(lines.size(), 3u) << list.out;
  EXPECT_THAT(lines[0], HasSubstr(std::filesystem::canonical(data()).string()));
  // (GoogleTest's regular expressions on Windows know no brackets.)
  EXPECT_THAT(lines[1],
              testing::AllOf(testing::StartsWith("  1  "), testing::EndsWith(" UTC  original")));
  EXPECT_THAT(lines[2], testing::AllOf(testing::StartsWith("  2  "), testing::EndsWith(" UTC")));

  auto restored = runRules({dataArg(), "backup", "restore"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(folderBytes(data()), original);
  EXPECT_THAT(restored.out, HasSubstr("kept as backup 3"));

  restored = runRules({dataArg(), "backup", "restore", "0002"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(folderBytes(data()), afterFirst);
  EXPECT_EQ(runRules({dataArg(), "backup", "restore", "2"}).out,
            "the rule files hold backup 2 (" +
                Backups(dataHome() / "korvane-editor/backups").all()[1].time +
                ") already; nothing written\n");
}

TEST_F(RulesTest, RefusalsAroundBackupsWriteNothing) {
  // An export of the rule files with a capital ship's cost changed, for the import.
  std::string importOfCost120 = runRules({dataArg(), "export", "capships"}).out;
  const std::string cost = "\"Cost\": 100";
  ASSERT_NE(importOfCost120.find(cost), std::string::npos) << importOfCost120;
  importOfCost120.replace(importOfCost120.find(cost), cost.size(), "\"Cost\": 120");
  // A save takes the backup; each one changes a value, or nothing would be written.
  int attack = 7;
  const auto takeOne = [&] {
    const auto set =
        runRules({dataArg(), "set", "troops", "1", "Attack=" + std::to_string(++attack)});
    ASSERT_EQ(set.status, 0) << set.err;
  };
  const struct {
    const char* label;
    std::function<void()> prepare;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"no backup yet", [] {}, {"backup", "restore"}, "no backup of "},
      {"no such number", takeOne, {"backup", "restore", "9"}, "no backup 9 of "},
      {"a file of the backup cut short",
       [&] {
         takeOne();
         const auto backup = Backups(dataHome() / "korvane-editor/backups").all().at(0);
         std::filesystem::resize_file(backup.folder / "mncharsd.dat", 100);
       },
       {"backup", "restore"},
       "backup 1 is damaged: "},
      {"backup folder cannot be written",
       [&] { dir_.write("data-home/korvane-editor", ""); },
       {"set", "capships", "7", "Cost=120"},
       "Not saved: cannot write a backup to "},
      {"import while the backup folder cannot be written",
       [&] { dir_.write("data-home/korvane-editor", ""); },
       {"import", "-"},
       "Not saved: cannot write a backup to "},
      {"an empty number", takeOne, {"backup", "restore", ""}, "'' is no backup number"},
      {"a number 0", takeOne, {"backup", "restore", "0000"}, "'0000' is no backup number"},
      {"a negative number", takeOne, {"backup", "restore", "--", "-1"}, "'-1' is no backup number"},
      {"letters after the digits",
       takeOne,
       {"backup", "restore", "1x"},
       "'1x' is no backup number"},
      {"too many digits",
       takeOne,
       {"backup", "restore", "18446744073709551617"},
       "'18446744073709551617' is no backup number"},
      {"control characters",
       takeOne,
       {"backup", "restore", "\x1b[2J"},
       "'\\x1B[2J' is no backup number"},
      {"a changed byte in the backup",
       [&] {
         takeOne();
         const auto backup = Backups(dataHome() / "korvane-editor/backups").all().at(0);
         std::fstream f(backup.folder / "fightsd.dat",
                        std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(40);
         f.put('\x7f');
       },
       {"backup", "restore"},
       "backup 1 is damaged: "},
      {"a folder in place of a file of the backup",
       [&] {
         takeOne();
         const auto backup = Backups(dataHome() / "korvane-editor/backups").all().at(0);
         std::filesystem::remove(backup.folder / "troopsd.dat");
         std::filesystem::create_directory(backup.folder / "troopsd.dat");
       },
       {"backup", "restore", "1"},
       "backup 1 is damaged: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dataHome());
    c.prepare();
    const auto before = folderBytes(data());
    std::vector<std::string> args{dataArg()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = runRules(args, importOfCost120);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "") << "told of changes that were not made";
    EXPECT_THAT(result.err, testing::StartsWith(std::string("korvane-rules: ") + c.message));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(folderBytes(data()), before);
  }
}

}  // namespace
}  // namespace kvn::test

namespace kvn::test {
namespace {

// What a backup's text file says reaches the terminal escaped, whoever wrote it.
TEST_F(RulesTest, BackupListEscapesWhatTheTextFilesSay) {
  ASSERT_EQ(runRules({dataArg(), "set", "troops", "1", "Attack=9"}).status, 0);
  ASSERT_EQ(runRules({dataArg(), "set", "troops", "1", "Attack=10"}).status, 0);
  const auto backups = Backups(dataHome() / "korvane-editor/backups").all();
  ASSERT_EQ(backups.size(), 2u);
  const auto info = backups[0].folder / Backups::kInfoFile;
  std::string text = dir_.read(info.lexically_relative(dir_.path()));
  text.replace(text.find("time: "), 6,
               "time: \x1b]0;pwned\x07\x9b"
               "2J");
  text.replace(text.find("data folder: "), 13, "data folder: \r\x1b[1A");
  std::ofstream(info, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::resize_file(backups[1].folder / Backups::kInfoFile, 1 << 20);

  const auto list = runRules({"backup", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.find_first_of("\x1b\x07\r\x9b"), std::string::npos) << list.out;
  EXPECT_THAT(list.out, HasSubstr("data folder \\x0D\\x1B[1A"));
  EXPECT_THAT(list.out, HasSubstr("  1  \\x1B]0;pwned\\x07\\x9B2J"));
  EXPECT_THAT(list.out, HasSubstr("  2    damaged: "));
  EXPECT_THAT(list.out, HasSubstr("has 1048576 bytes, more than the 65536"));
}

// Backups taken before they held digests are restored, and the user told that nothing was
// checked.
TEST_F(RulesTest, ABackupWithoutDigestsIsRestoredUnchecked) {
  const auto original = folderBytes(data());
  ASSERT_EQ(runRules({dataArg(), "set", "troops", "1", "Attack=9"}).status, 0);
  const auto backup = Backups(dataHome() / "korvane-editor/backups").all().at(0);
  std::ifstream in(backup.folder / Backups::kInfoFile, std::ios::binary);
  std::string older;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("sha256 ") && line != "original: yes") older += line + "\n";
  }
  in.close();
  std::ofstream(backup.folder / Backups::kInfoFile, std::ios::binary | std::ios::trunc) << older;

  const auto restored = runRules({dataArg(), "backup", "restore"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_THAT(restored.out, HasSubstr("restored in "));
  EXPECT_THAT(restored.out, HasSubstr("taken without digests, so its files were not checked"));
  EXPECT_EQ(folderBytes(data()), original);
}

}  // namespace
}  // namespace kvn::test
