// SPDX-License-Identifier: GPL-3.0-or-later
// What korvane-rules says to a user who went wrong, and to one who did right, line by line:
// each message names what happened and what to do next. "{data}" in a case stands for the
// demo's folder of rule files, "{dir}" for the test's own folder.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

// Checks the wording and exit status of single commands from a table, and then how commands behave
// when one rule file is read-only. A MessageCase row passes through Messages::expand, which puts
// real paths in place of the placeholders, then through runRules, and its text is looked for in
// both output streams together. The read-only test takes the write permission away, runs its cases
// against the same folder, compares the bytes once and gives the permission back.
struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // found on stdout or stderr
  int status;
};

// The rows with status 0 show how loosely a field may be named: "weprech" and the caption "Weapon
// Recharge" both come back as WepRech. Since "shield battery" also resolves to MaxShield, giving
// both is refused as the same field given twice. Messages that end in ": " leave the old and new
// values open.
const MessageCase kMessages[] = {
    {"UnknownCommand",
     {"foo"},
     "unknown command 'foo'; korvane-rules takes locate, check, export, import, set, fields, diff, "
     "backup, mod (see korvane-rules --help)",
     2},
    {"NoCommand",
     {},
     "korvane-rules needs a command: locate, check, export, import, set, fields, diff, backup",
     2},
    {"UnknownBackupCommand",
     {"backup", "keep"},
     "unknown command 'keep'; korvane-rules backup takes list, restore (see korvane-rules "
     "backup --help)",
     2},
    {"MissingArgumentPointsToTheCommandsHelp",
     {"--data={data}", "set", "capships", "1"},
     "(see korvane-rules set --help)",
     2},
    {"FieldGivenTwice",
     {"--data={data}", "set", "fighters", "1", "Cost=130", "Cost=140"},
     "fighters 001 (Swift Dart) Cost: given twice",
     2},
    {"FieldGivenTwiceUnderAnotherName",
     {"--data={data}", "set", "capships", "1", "MaxShield=5", "shield battery=6"},
     "capships 001 (Alder Picket) MaxShield: given twice",
     2},
    {"BlankAfterTheValue",
     {"--data={data}", "set", "fighters", "1", "Cost=150 "},
     "fighters 001 (Swift Dart) Cost: ",
     0},
    {"BlankBeforeTheValue",
     {"--data={data}", "set", "fighters", "1", "Cost= 150"},
     "1 entry changed; rule files written",
     0},
    {"FieldNameInAnyCase",
     {"--data={data}", "set", "capships", "1", "weprech=77"},
     "capships 001 (Alder Picket) WepRech: ",
     0},
    {"CaptionTakenAsName",
     {"--data={data}", "set", "fighters", "1", "Shield Batteries=9"},
     "fighters 001 (Swift Dart) Shields: ",
     0},
    {"CaptionWithTheOtherFieldsCaption",
     {"--data={data}", "set", "capships", "1", "Weapon Recharge=9"},
     "capships 001 (Alder Picket) WepRech: ",
     0},
    {"UnknownFieldPointsToTheList",
     {"--data={data}", "set", "capships", "1", "Speed=3"},
     "korvane-rules fields capships lists them with their captions",
     2},
    {"UnreadableExportSaysWhy",
     {"--data={data}", "import", "{dir}/nofile.json"},
     "nofile.json cannot be read: ",
     2},
    {"MissingDataFolder",
     {"--data={dir}/nowhere", "check"},
     "nowhere; give --data the folder that holds the nine rule files",
     2},
    {"FieldListWithCaptions",
     {"fields", "fighters"},
     "SquadronSize  Fighters          0-250       33",
     0},
    {"FieldListKinds",
     {"fields", "structures"},
     "Production   Production         0-100       13 (manufacturing facility, production "
     "facility)  manufacturing facility, production facility",
     0},
};

class Messages : public RulesTest, public testing::WithParamInterface<MessageCase> {
 protected:
  // Replaces every placeholder in its own copy of the text: with a data folder /t/data,
  // "--data={data}" becomes "--data=/t/data". Text without a placeholder comes back unchanged.
  std::string expand(std::string text) const {
    for (const auto& [key, value] : {std::pair{std::string("{data}"), data().string()},
                                     std::pair{std::string("{dir}"), dir_.path().string()}}) {
      // The search starts again from the front after each replacement, so it ends only if the path
      // put in does not itself contain the placeholder.
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), value);
      }
    }
    return text;
  }
};

TEST_P(Messages, SayWhatHappenedAndWhatToDo) {
  const auto& c = GetParam();
  std::vector<std::string> args;
  for (const auto& arg : c.args) args.push_back(expand(arg));
  const auto result = runRules(args);
  // Both streams are printed on a mismatch, because a wrong status often means that the text went
  // to the other one.
  EXPECT_EQ(result.status, c.status) << result.out << result.err;
  // The streams are joined because a row does not say which one its message belongs to. The
  // expected text is expanded too, so a row may name a path in it.
  EXPECT_THAT(result.out + result.err, HasSubstr(expand(c.message)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages, testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that nobody may write, as copies from a disc are: the commands that only read read
// them, check names them read-only, and a change stops before any byte is written.
TEST_F(RulesTest, ReadOnlyFilesCanBeReadExportedAndChecked) {
  // Only the write bits go, so the file stays readable, and only one of the nine files is touched.
  fs::permissions(data() / "troopsd.dat",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto before = folderBytes(data());
  // Status 1 from check means that it ran and found something to report; status 2 from set means
  // that the change was refused. The last row changes a capital ship, whose file is writable, and
  // is still stopped by the troops file.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"export", "troops"}, 0, "1st Highland Guard"},
      {{"diff", data().string(), data().string()}, 0, ""},
      {{"check"}, 1, "read-only (File access denied): it can be read, but a save stops at it"},
      {{"set", "troops", "1", "Cost=7"}, 2, "troopsd.dat read-only ("},
      {{"set", "capships", "1", "Cost=7"}, 2, "a save stops at it; make it writable"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{dataArg()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = runRules(args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message));
  }
  // One comparison after all the cases is enough: nothing restores the files between them, so a
  // byte written by any case would still show here.
  EXPECT_EQ(folderBytes(data()), before);
  // Windows removes no file marked read-only, nor the test's folder around it.
  fs::permissions(data() / "troopsd.dat", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace kvn::test
