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
  // Each says which save it came before.
  EXPECT_THAT(lines[1],
              testing::AllOf(testing::StartsWith("  1  "),
                             testing::EndsWith(" UTC  original  before korvane-rules set: 1 "
                                               "entry changed")));
  EXPECT_THAT(lines[2], testing::AllOf(testing::StartsWith("  2  "),
                                       testing::EndsWith(" UTC            before korvane-rules "
                                                         "set: 1 entry changed")));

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

// A deleted rule file is what a backup is for: restore puts it back, once the backup is
// checked, and says so; a damaged backup names the ones that read whole.
TEST_F(RulesTest, RestorePutsBackAMissingFile) {
  const auto original = folderBytes(data());
  ASSERT_EQ(runRules({dataArg(), "set", "capships", "7", "Cost=120"}).status, 0);
  ASSERT_EQ(runRules({dataArg(), "set", "capships", "7", "Cost=130"}).status, 0);
  std::filesystem::remove(data() / "troopsd.dat");

  const auto exported = runRules({dataArg(), "export", "troops"});
  EXPECT_EQ(exported.status, 2);
  EXPECT_THAT(exported.err, HasSubstr("troopsd.dat missing; korvane-rules backup restore puts it "
                                      "back from a backup"));

  const auto backups = Backups(dataHome() / "korvane-editor/backups").all();
  ASSERT_EQ(backups.size(), 2u);
  std::fstream f(backups[0].folder / "fightsd.dat",
                 std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(40);
  f.put('\x7f');
  f.close();
  const auto damaged = runRules({dataArg(), "backup", "restore", "1"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_THAT(damaged.err, HasSubstr("these read whole: backup 2 (" + backups[1].time + ")"));
  EXPECT_FALSE(std::filesystem::exists(data() / "troopsd.dat"));

  // A file that is there but not whole is the user's to look at; the refusal names the copy.
  std::filesystem::resize_file(data() / "fightsd.dat", 2);
  const auto cut = runRules({dataArg(), "backup", "restore", "2"});
  EXPECT_EQ(cut.status, 2);
  EXPECT_THAT(cut.err, HasSubstr("fightsd.dat too short: 2 of 1360 bytes; a restore writes only "
                                 "over files it can read, and puts back missing ones: move this "
                                 "one aside to put back its copy from backup 2 (" +
                                 backups[1].time + ")"));
  EXPECT_FALSE(std::filesystem::exists(data() / "troopsd.dat"));
  std::filesystem::remove(data() / "fightsd.dat");

  const auto restored = runRules({dataArg(), "backup", "restore", "2"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_THAT(restored.out, HasSubstr("fightsd.dat, troopsd.dat put back from backup 2 ("));
  // A backup keeps what a save writes, each file's image; that much of each comes back.
  const auto now = folderBytes(data());
  for (const char* name : {"fightsd.dat", "troopsd.dat"}) {
    const std::size_t image = shapeOf(name).imageSize();
    EXPECT_TRUE(now.at(name) == original.at(name).substr(0, image)) << name;
  }
  EXPECT_EQ(wordOf("capshpsd.dat", 7, 8), 120u);
  const auto list = linesOf(runRules({"backup", "list"}).out);
  EXPECT_THAT(list.back(), testing::EndsWith("before korvane-rules backup restore 2: 1 entry "
                                             "changed"));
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
