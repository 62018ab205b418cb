// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include "cli_fixture.h"

namespace kvn::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Tests the mod commands (make, apply, revert) and the dry runs of mod apply, set, import and
// backup restore. Mods lends the tests its helpers: patch prepares an installation and modArgs
// turns JSON texts into files. ModAgainstInstallation takes each row of kModCases through a dry
// run, the real run and, where it can be undone exactly, a revert; DryRuns does the first two
// steps for set and import. The order matters, since a dry run can only be judged before the real
// run has changed the files. Expected results are given as single words on top of a snapshot, so a
// stray write anywhere shows.
class Mods : public RulesTest {
 protected:
  // Sets words one by one without running a command, so an installation can hold values that a set
  // would not leave, such as a changed Cost beside a Rebel word that is still 2.
  void patch(const std::vector<Word>& words) const {
    for (const auto& w : words) patchWord(w.file, w.entry, w.word, w.value);
  }

  // Writes the texts to mod1.json, mod2.json and so on and returns their paths in the same order.
  // The order counts: under --force the later mod wins, and MOD1 in a case stands for the first
  // path.
  std::vector<std::string> modArgs(const std::vector<std::string>& texts) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      files.push_back(dir_.write("mod" + std::to_string(i + 1) + ".json", texts[i]).string());
    }
    return files;
  }
};

// Wraps changes in a mod with the accepted format and version. The text is put between the
// brackets as it is, so callers join several changes with commas themselves.
std::string modOf(const std::string& changes) {
  return R"({"format": "korvane-rules mod", "version": 1, "name": "test", "changes": [)" + changes +
         "]}";
}

// The known values of the fixture: capital ship 1 costs 100, its Rebel word holds 2 and its
// Imperial word 0; fighter 1 has blasters 10 in word 36 and in the copy, word 21.
const std::string kDearerShip =
    R"({"unit": "capships", "number": 1, "name": "Alder Picket", "field": "Cost", "from": 100,
        "to": 120})";
// Leaves out the name, which kDearerShip gives, so the cases cover a change with the entry's name
// and one without.
const std::string kBlasters =
    R"({"unit": "fighters", "number": 1, "field": "Blasters", "from": 10, "to": 12})";

// One run of mod apply: the state of the installation, the mods and options given, and what must
// be said and written.
struct ModCase {
  std::string name;
  std::vector<Word> installation;  // written before the mods are applied
  std::vector<std::string> mods;
  std::vector<std::string> options;
  // 0 when the mods were applied or were there already, 1 when a conflict stopped them, 2 when a
  // mod was refused.
  int status;
  std::vector<std::string> said;  // on stdout, or for status 2 on stderr
  std::vector<Word> written;      // what the installation holds afterwards beyond its own
};

// A change is judged by three values. With from 100 and to 120, an installation at 100 is written,
// one at 120 already has the change, and one at 110 is a conflict. A single conflict holds back
// the other changes too, so PartlyConflicting leaves the blasters alone. --force settles conflicts
// but not refusals: a read-only entry still gives 2, and a Cost of 0 is refused even where it also
// conflicts. TwoModsThatAgree lists three changes but makes two, since the shared one counts once.
const ModCase kModCases[] = {
    {"Clean",
     {},
     {modOf(kDearerShip + "," + kBlasters)},
     {},
     0,
     {"capships 001 (Alder Picket) Cost: 100 -> 120\n",
      "fighters 001 (Swift Dart) Blasters: 10 -> 12 (also writes word 21)\n",
      "2 changes made; rule files written\n"},
     // The Rebel word 2 stays: no store rewrites the entry's flags.
     {{"capshpsd.dat", 1, 8, 120}, {"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}}},
    {"AlreadyApplied",
     {{"capshpsd.dat", 1, 8, 120}, {"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}},
     {modOf(kDearerShip + "," + kBlasters)},
     {},
     0,
     {"2 changes already made; no change; nothing written\n"},
     {}},
    {"PartlyConflicting",
     {{"capshpsd.dat", 1, 8, 110}},
     {modOf(kDearerShip + "," + kBlasters)},
     {},
     1,
     {"conflict: capships 001 (Alder Picket) Cost: base 100, mod 120, installation 110\n",
      "1 conflict; nothing written (--force lets the mod win)\n"},
     {}},
    {"PartlyConflictingForced",
     {{"capshpsd.dat", 1, 8, 110}},
     {modOf(kDearerShip + "," + kBlasters)},
     {"--force"},
     0,
     {"installation 110; the mod wins\n", "capships 001 (Alder Picket) Cost: 110 -> 120\n"},
     {{"capshpsd.dat", 1, 8, 120}, {"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}}},
    {"DifferentBase",
     {},
     {modOf(R"({"unit": "capships", "number": 1, "field": "Cost", "from": 90, "to": 120},
              {"unit": "capships", "number": 1, "field": "Rebel", "from": true, "to": false})")},
     {},
     1,
     {"conflict: capships 001 (Alder Picket) Cost: base 90, mod 120, installation 100\n"},
     {}},
    // A flag cleared writes its own word alone; the Imperial word beside it keeps its 0.
    {"FlagWithItsWords",
     {},
     {modOf(R"({"unit": "capships", "number": 1, "field": "Rebel", "from": true, "to": false,
               "fromWords": {"6": 2}})")},
     {},
     0,
     {"capships 001 (Alder Picket) Rebel: true -> false\n"},
     {{"capshpsd.dat", 1, 6, 0}}},
    {"CarriedWord",
     {{"capshpsd.dat", 1, 0, 0}},
     {modOf(R"({"unit": "capships", "number": 1, "word": 0, "from": 0, "to": 7})")},
     {},
     0,
     {"capships 001 (Alder Picket) word 0: 0 -> 7\n"},
     {{"capshpsd.dat", 1, 0, 7}}},
    {"TwoModsInConflict",
     {},
     {modOf(kDearerShip), modOf(R"({"unit": "capships", "number": 1, "field": "Cost", "from": 100,
                                    "to": 130})")},
     {},
     1,
     {"conflict between MOD1 and MOD2: capships 001 (Alder Picket) Cost: MOD1 120, MOD2 130\n"},
     {}},
    {"TwoModsInConflictForced",
     {},
     {modOf(kDearerShip), modOf(R"({"unit": "capships", "number": 1, "field": "Cost", "from": 100,
                                    "to": 130})")},
     {"--force"},
     0,
     {"MOD2 130; MOD2 wins\n", "capships 001 (Alder Picket) Cost: 100 -> 130\n"},
     {{"capshpsd.dat", 1, 8, 130}}},
    {"TwoModsThatAgree",
     {},
     {modOf(kDearerShip), modOf(kDearerShip + "," + kBlasters)},
     {},
     0,
     {"2 changes made; rule files written\n"},
     {{"capshpsd.dat", 1, 8, 120}, {"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}}},
    {"BreaksARule",
     {},
     {modOf(kBlasters + R"(, {"unit": "capships", "number": 1, "field": "Cost", "from": 100,
                            "to": 0})")},
     {},
     2,
     {"capships 001 (Alder Picket) Cost: may not be 0\n"},
     {}},
    {"BreaksARuleInAConflict",
     {{"capshpsd.dat", 1, 8, 110}},
     {modOf(R"({"unit": "capships", "number": 1, "field": "Cost", "from": 100, "to": 0})")},
     {},
     2,
     {"Cost: may not be 0\n"},
     {}},
    {"ReadOnlyEntry",
     {},
     {modOf(R"({"unit": "specops", "number": 9, "word": 12, "from": 0, "to": 7})")},
     {"--force"},
     2,
     {"specops 009 (<Sealed Archive Team>) word 12: the entry is read-only\n"},
     {}},
    {"WordOfAField",
     {},
     {modOf(R"({"unit": "fighters", "number": 1, "word": 21, "from": 10, "to": 7})")},
     {},
     2,
     {"fighters 001 (Swift Dart) word 21: a field writes this word; change the field\n"},
     {}},
    {"NotAMod",
     {},
     {R"({"format": "korvane-rules", "version": 1, "units": {}})"},
     {},
     2,
     {"MOD1: not a korvane-rules mod"},
     {}},
    {"ChangedTwice",
     {},
     {modOf(kDearerShip + "," + kDearerShip)},
     {},
     2,
     {"capships 001 (Alder Picket) Cost: changed twice in one mod\n"},
     {}},
    {"WordsThatDoNotHoldTheValue",
     {},
     {modOf(R"({"unit": "capships", "number": 1, "field": "Rebel", "from": true, "to": false,
               "toWords": {"6": 1}})")},
     {},
     2,
     {"capships 001 (Alder Picket) Rebel toWords: the words do not hold false\n"},
     {}},
    {"WrongName",
     {},
     {modOf(R"({"unit": "fighters", "number": 1, "name": "Other", "field": "Cost", "from": 1,
               "to": 2})")},
     {},
     2,
     {R"(fighters 001 (Swift Dart) name: "Other" does not match "Swift Dart")"},
     {}},
};

// Lets GoogleTest show a case by its name instead of by the raw bytes of the struct.
void PrintTo(const ModCase& c, std::ostream* os) {
  *os << c.name;
}

class ModAgainstInstallation : public Mods, public testing::WithParamInterface<ModCase> {};

// Each case as a dry run first, which must answer as the real run does and write nothing; then
// the real run, every byte compared; then, where a single mod wrote without force, its revert,
// which must give back the installation's bytes.
TEST_P(ModAgainstInstallation, WritesExactlyTheModsWords) {
  const ModCase& c = GetParam();
  // Must come before the snapshot: the patched words belong to the starting state, and a case's
  // written words are counted on top of them.
  patch(c.installation);
  const auto before = folderBytes(data());
  const auto files = modArgs(c.mods);
  std::vector<std::string> said = c.said;
  // Messages name a mod by its path, which is known only now, so MOD1 and MOD2 in the expected
  // texts are replaced by the paths. The files are called mod1.json in small letters, so the file
  // name put in is not found again as MOD1. With at most two mods in a case, MOD1 cannot be
  // mistaken for the start of MOD10.
  for (auto& text : said) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string name = "MOD" + std::to_string(i + 1);
      for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.replace(at, name.size(), files[i]);
      }
    }
  }
  std::vector<std::string> args{dataArg(), "mod", "apply"};
  args.insert(args.end(), files.begin(), files.end());
  args.insert(args.end(), c.options.begin(), c.options.end());

  auto dryArgs = args;
  dryArgs.push_back("--dry-run");
  const auto dry = runRules(dryArgs);
  EXPECT_EQ(dry.status, c.status) << dry.out << dry.err;
  // Checked before the real run, which would hide a write made by the dry run.
  EXPECT_TRUE(sameFiles(folderBytes(data()), before));
  // A case such as AlreadyApplied succeeds with nothing to write, so this phrase is not expected
  // of it.
  if (c.status == 0 && !c.written.empty()) {
    EXPECT_THAT(dry.out, HasSubstr(" would be written"));
  }

  const auto result = runRules(args);
  // Stops here on a wrong status, because the bytes and the revert below mean something only after
  // the expected outcome.
  ASSERT_EQ(result.status, c.status) << result.out << result.err;
  for (const auto& text : said)
    EXPECT_THAT(c.status == 2 ? result.err : result.out, HasSubstr(text));
  // The whole folder is compared with the snapshot plus the listed words. For a case that stops
  // with 1 or 2 the list is empty, so nothing may have changed.
  EXPECT_TRUE(sameFiles(folderBytes(data()), with(before, c.written)));

  // A revert gives back the mod's from value, which is the installation's old value only without
  // force: PartlyConflictingForced replaces 110, and a revert would give 100. With two mods,
  // reverting one need not undo the other.
  if (c.status != 0 || c.written.empty() || files.size() != 1 || !c.options.empty()) return;
  const auto reverted = runRules({dataArg(), "mod", "revert", files[0]});
  EXPECT_EQ(reverted.status, 0) << reverted.out << reverted.err;
  // FlagWithItsWords depends on its fromWords here: true alone does not say whether word 6 held 1
  // or 2, and the bytes match only with 2.
  EXPECT_TRUE(sameFiles(folderBytes(data()), before));
}

INSTANTIATE_TEST_SUITE_P(Cases, ModAgainstInstallation, testing::ValuesIn(kModCases),
                         [](const auto& info) { return info.param.name; });

// A modder's way: changes with `set`, a mod of them, a look at what it would do to a friend's
// installation, the mod applied there, diff to confirm it, and reverted.
TEST_F(Mods, MadeOnOneInstallationAppliedAndRevertedOnAnother) {
  // Copied before any change is made, so the friend's folder holds the original bytes and can be
  // compared with the same snapshot as the first one.
  const fs::path friendFolder = dir_.path() / "friend";
  fs::copy(data(), friendFolder);
  const auto original = folderBytes(data());
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"capships", "1", "Cost=120", "Rebel=false"},
        {"fighters", "1", "Blasters=12"}}) {
    std::vector<std::string> args{dataArg(), "set"};
    args.insert(args.end(), change.begin(), change.end());
    ASSERT_EQ(runRules(args).status, 0);
  }
  // The stores also rewrote flag words (capital ship 1's Imperial word stays 0, but fighter 1's
  // flags are 1 and 0 already): none of that is a change of the mod's.
  const auto made = runRules({dataArg(), "mod", "make", "--name", "Dearer ships"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The whole text is compared, so order and layout count. Rebel carries fromWords because its
  // word held 2 and not the usual 1; its new value needs no such note, as false is stored as 0.
  // The copy of the blasters in word 21 is not listed, since it follows from the field.
  EXPECT_EQ(made.out, R"({
  "format": "korvane-rules mod",
  "version": 1,
  "name": "Dearer ships",
  "changes": [
    {
      "unit": "capships",
      "number": 1,
      "name": "Alder Picket",
      "field": "Rebel",
      "from": true,
      "to": false,
      "fromWords": {
        "6": 2
      }
    },
    {
      "unit": "capships",
      "number": 1,
      "name": "Alder Picket",
      "field": "Cost",
      "from": 100,
      "to": 120
    },
    {
      "unit": "fighters",
      "number": 1,
      "name": "Swift Dart",
      "field": "Blasters",
      "from": 10,
      "to": 12
    }
  ]
}
)");
  // The same mod from the backup's number and from a copy of the original folder.
  const fs::path base = dir_.path() / "base";
  // The friend's folder has not been touched yet, so this copy holds the original too.
  fs::copy(friendFolder, base);
  // --since takes a backup's number or a folder. Both name the original state, so the result must
  // equal the mod made without the option.
  for (const std::string& since : {std::string("1"), base.string()}) {
    const auto again =
        runRules({dataArg(), "mod", "make", "--name", "Dearer ships", "--since", since});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, made.out) << since;
  }
  const auto mod = dir_.write("dearer.json", made.out);
  const std::string friendArg = "--data=" + friendFolder.string();

  // The mod stands on the left, so each line goes from the mod's value to the friend's: 120 -> 100
  // says that the friend still has the old Cost. Status 1 reports the differences.
  const auto before = runRules({"diff", mod.string(), friendFolder.string()});
  EXPECT_EQ(before.status, 1);
  EXPECT_EQ(before.out,
            "capships 001 (Alder Picket) Rebel: false -> true\n"
            "capships 001 (Alder Picket) Cost: 120 -> 100\n"
            "fighters 001 (Swift Dart) Blasters: 12 -> 10\n");
  const auto dry = runRules({friendArg, "mod", "apply", mod.string(), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // Fields are counted, not words: three changes, although the apply below alters four words.
  EXPECT_THAT(dry.out, HasSubstr("dry run: 3 changes would be written; nothing written\n"));
  EXPECT_TRUE(sameFiles(folderBytes(friendFolder), original));

  ASSERT_EQ(runRules({friendArg, "mod", "apply", mod.string()}).status, 0);
  // Word 21 changes along with word 36 because Blasters is held in both. The other flag words of
  // the two entries must stay as they were.
  EXPECT_TRUE(sameFiles(folderBytes(friendFolder), with(original, {{"capshpsd.dat", 1, 6, 0},
                                                                   {"capshpsd.dat", 1, 8, 120},
                                                                   {"fightsd.dat", 1, 36, 12},
                                                                   {"fightsd.dat", 1, 21, 12}})));
  // An empty result here covers only what the mod names, as it holds three changes and not a full
  // set of rules. The byte comparison above covers the rest.
  const auto after = runRules({"diff", friendFolder.string(), mod.string()});
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_EQ(after.out, "");

  const auto reverted = runRules({friendArg, "mod", "revert", mod.string()});
  EXPECT_EQ(reverted.status, 0) << reverted.err;
  // This includes word 6 back at 2, which the mod file could pass on only through its fromWords.
  EXPECT_TRUE(sameFiles(folderBytes(friendFolder), original));
  // The backups kept before each write say which command took them.
  const auto backups = runRules({"backup", "list"});
  // The list is asked for without a data folder and still shows the backups taken for the friend's
  // folder.
  EXPECT_THAT(backups.out, HasSubstr("before korvane-rules mod apply: 3 changes made\n"));
  EXPECT_THAT(backups.out, HasSubstr("before korvane-rules mod revert: 3 changes made\n"));
}

TEST_F(Mods, MakeWithoutAnyChangeHoldsNone) {
  // The first save keeps the original; a set back to the old value leaves no change.
  ASSERT_EQ(runRules({dataArg(), "set", "capships", "1", "Cost=120"}).status, 0);
  // Cost is back at 100, but the stores have turned word 6 from 2 into 1, so the folder still
  // differs from its backup in bytes. Both values mean true, and make must not report that as a
  // change.
  ASSERT_EQ(runRules({dataArg(), "set", "capships", "1", "Cost=100"}).status, 0);
  const auto made = runRules({dataArg(), "mod", "make"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_THAT(made.out, HasSubstr(R"("changes": [])"));

  // The bytes are the same as in the first folder, but backups belong to the folder they were
  // taken from, so this copy has none to compare with and make must fail.
  const fs::path unsaved = dir_.path() / "unsaved";
  fs::copy(data(), unsaved);
  const auto noBackup = runRules({"--data=" + unsaved.string(), "mod", "make"});
  EXPECT_EQ(noBackup.status, 2);
  EXPECT_THAT(noBackup.err, HasSubstr("no backup of " + unsaved.string()));
}

// One command to be run twice, first with --dry-run and then without it.
struct DryRun {
  std::string name;
  std::vector<std::string> args;  // after --data
  std::string input;
  // Holds for both runs: a dry run must also fail where the real one would.
  int status;
  std::string said;
};

// The Set row also expects the line for word 6, a side effect of the store that the user did not
// ask for, and still counts one entry. ImportCsv feeds in a table instead of JSON: its heading
// names the unit, the number and the field, and the row sets the Cost of fighter 3 to 77.
const DryRun kDryRuns[] = {
    {"Set",
     {"set", "capships", "1", "Cost=120"},
     "",
     0,
     "capships 001 (Alder Picket) Cost: 100 -> 120\ncapships 001 (Alder Picket) word 6: 2 -> 1\n"
     "dry run: 1 entry would change; nothing written\n"},
    {"SetRefused", {"set", "capships", "1", "Cost=0"}, "", 2, "Cost: may not be 0"},
    {"Import",
     {"import", "-"},
     R"({"format": "korvane-rules", "version": 1, "units": {"capships": [
        {"number": 1, "fields": {"Cost": 130}}]}})",
     0,
     "capships 001 (Alder Picket) Cost: 100 -> 130\n"},
    {"ImportCsv",
     {"import", "-"},
     "unit,number,Cost\nfighters,3,77\n",
     0,
     "dry run: 1 change would be written; nothing written\n"},
};

void PrintTo(const DryRun& d, std::ostream* os) {
  *os << d.name;
}

// Takes its rows from kDryRuns and uses the untouched fixture, without patching any words first.
class DryRuns : public Mods, public testing::WithParamInterface<DryRun> {};

// A dry run writes nothing and has the exit status of the real run.
TEST_P(DryRuns, SayWhatWouldChangeAndWriteNothing) {
  const DryRun& d = GetParam();
  const auto before = folderBytes(data());
  std::vector<std::string> args{dataArg()};
  args.insert(args.end(), d.args.begin(), d.args.end());
  auto dryArgs = args;
  dryArgs.push_back("--dry-run");
  const auto dry = runRules(dryArgs, d.input);
  EXPECT_EQ(dry.status, d.status);
  EXPECT_THAT(d.status == 2 ? dry.err : dry.out, HasSubstr(d.said));
  EXPECT_TRUE(sameFiles(folderBytes(data()), before));
  // The same arguments and input without the option, run on files that the check above has shown
  // to be unchanged.
  const auto real = runRules(args, d.input);
  EXPECT_EQ(real.status, d.status) << real.err;
  // The real run must change something, or the dry run would have had nothing to hold back and the
  // check on it would prove little.
  if (d.status == 0) {
    EXPECT_NE(folderBytes(data()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DryRuns, testing::ValuesIn(kDryRuns),
                         [](const auto& info) { return info.param.name; });

TEST_F(Mods, RestoreDryRunShowsTheFieldsItWouldBringBack) {
  // This save also keeps the original state as backup 1, which the restore below refers to.
  ASSERT_EQ(runRules({dataArg(), "set", "capships", "1", "Cost=120"}).status, 0);
  const auto before = folderBytes(data());
  const auto dry = runRules({dataArg(), "backup", "restore", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // Only the start is compared, because the last line goes on with details of the backup. The
  // values run from what the folder holds now to what the backup would bring back.
  EXPECT_THAT(dry.out, testing::StartsWith("capships 001 (Alder Picket) Cost: 120 -> 100\n"
                                           "capships 001 (Alder Picket) word 6: 1 -> 2\n"
                                           "dry run: backup 1 ("));
  EXPECT_TRUE(sameFiles(folderBytes(data()), before));

  // A missing file is what a restore puts back; a dry run names it and creates nothing.
  fs::remove(data() / "troopsd.dat");
  const auto missing = runRules({dataArg(), "backup", "restore", "--dry-run"});
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_THAT(missing.out, testing::StartsWith("dry run: troopsd.dat would be put back from backup "
                                               "1 ("));
  EXPECT_FALSE(fs::exists(data() / "troopsd.dat"));
}

}  // namespace
}  // namespace kvn::test
