// SPDX-License-Identifier: GPL-3.0-or-later
// What korvane-rules says: once, that an earlier save had not finished and the files were put
// back; and that standard output could not be written, as an error.

#include <gmock/gmock.h>

#include <functional>
#include <streambuf>

#include "cli_fixture.h"
#include "store/backup.h"
#include "store/save_record.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;

// A save that was under way when its program ended: its backup taken, its record on the disk,
// two of the nine files written.
class InterruptedSave : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    const Result first = runRules({dataArg(), "set", "troops", "1", "Attack=9"});
    ASSERT_EQ(first.status, 0) << first.err;
    before_ = folderBytes(data());
    Backups backups(dataHome() / "korvane-editor/backups");
    const BackupInfo kept = backups.keep(backups.all().front().dataFolder, imagesOf(before_));
    recordSaveUnderWay(backups, kept.dataFolder, kept);
    cost3Before_ = wordOf("capshpsd.dat", 3, 8);
    patchWord("capshpsd.dat", 3, 8, 7001);
    patchWord("mncharsd.dat", 10, 8, 7002);
  }

  static FileImages imagesOf(const std::map<std::string, std::string>& files) {
    FileImages images;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      const std::string& bytes = files.at(std::string(kCatalogue[i].name));
      images[i].assign(bytes.begin(), bytes.begin() + kCatalogue[i].imageSize());
    }
    return images;
  }

  std::map<std::string, std::string> before_;
  std::uint32_t cost3Before_ = 0;
};

TEST_F(InterruptedSave, TheNextCommandPutsTheFilesBackAndSaysSoOnce) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::uint32_t> cost3;  // capital ship 3's Cost afterwards, when it sets one
  } commands[] = {
      {"check", {"check"}, std::nullopt},
      {"export", {"export", "troops"}, std::nullopt},
      {"set", {"set", "capships", "3", "Cost=120"}, 120},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<std::string> args{dataArg()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result next = runRules(args);
    EXPECT_THAT(next.err, HasSubstr("korvane-rules: The last save into "));
    EXPECT_THAT(next.err, HasSubstr(" did not finish"));
    EXPECT_EQ(folderBytes(data()).at("mncharsd.dat"), before_.at("mncharsd.dat"));
    EXPECT_EQ(wordOf("capshpsd.dat", 3, 8), c.cost3.value_or(cost3Before_));
    const Result after = runRules({dataArg(), "check"});
    EXPECT_THAT(after.err, testing::Not(HasSubstr("did not finish"))) << "said once";
  }
}

// A record whose backup is gone or changed: nothing is written and nothing is read, and the
// message says where the record is and what to do.
TEST_F(InterruptedSave, ARecordWhoseBackupCannotBeReadStopsTheCommand) {
  const struct {
    const char* name;
    std::function<void(const BackupInfo&)> breakIt;
  } cases[] = {
      {"backup gone", [](const BackupInfo& b) { std::filesystem::remove_all(b.folder); }},
      {"backup changed",
       [](const BackupInfo& b) { std::filesystem::resize_file(b.folder / "troopsd.dat", 10); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Backups backups(dataHome() / "korvane-editor/backups");
    c.breakIt(backups.all().back());
    const auto patched = folderBytes(data());
    const Result next = runRules({dataArg(), "export"});
    EXPECT_EQ(next.status, 2);
    EXPECT_EQ(next.out, "");
    EXPECT_THAT(next.err, HasSubstr("cannot be put back"));
    EXPECT_THAT(next.err, HasSubstr("save-under-way.txt, is there: move it away"));
    EXPECT_EQ(folderBytes(data()), patched);
    std::filesystem::remove(saveRecordFile(backups, backups.all().front().dataFolder));
    EXPECT_EQ(runRules({dataArg(), "check"}).err, "");
  }
}

// Takes nothing: a full disk or /dev/full behind standard output.
class FullOutput : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(RulesTest, StandardOutputThatCannotBeWrittenIsAnError) {
  const std::vector<std::vector<std::string>> commands = {
      {"export"}, {"check"}, {"set", "capships", "7", "Cost=120"}, {"backup", "list"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> args{"korvane-rules", dataArg()};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(cli::run(static_cast<int>(argv.size()), argv.data(), in, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr("korvane-rules: cannot write to standard output"));
  }
}

}  // namespace
}  // namespace kvn::test
