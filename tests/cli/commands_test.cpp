// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "scoped_env.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct SetCase {
  std::string name;
  std::vector<std::string> args;  // unit, entry, assignments
  std::string file;
  int entry;
  int word;
  std::uint32_t value;
};

const SetCase kSets[] = {
    {"CapShipCost", {"capships", "1", "Cost=321"}, "capshpsd.dat", 1, 8, 321},
    {"CapShipByName", {"capships", "kestle monitor", "GravWell=true"}, "capshpsd.dat", 11, 42, 100},
    {"FighterBlastersCopy", {"fighters", "008", "Blasters=77"}, "fightsd.dat", 8, 21, 77},
    {"TroopsHex", {"troops", "10", "BombStr=$20"}, "troopsd.dat", 10, 14, 32},
    {"SpecialForceEighth", {"specops", "8", "LeadMod=0x10"}, "specfcsd.dat", 8, 25, 16},
    {"MajorTeacher", {"characters", "101", "Sensei=true"}, "mjcharsd.dat", 1, 36, 1},
    {"MajorCommand", {"characters", "202", "Admiral=false", "Diplo=9"}, "mjcharsd.dat", 6, 12, 9},
    {"MinorForce", {"characters", "401", "ForceProp=250"}, "mncharsd.dat", 27, 28, 250},
    {"ManufacturingMaintenance", {"structures", "101", "Maintenance=7"}, "manfacsd.dat", 1, 9, 7},
    // No zero guard on the shield generation.
    {"DefenseShieldZero", {"structures", "206", "Defense=0"}, "deffacsd.dat", 6, 14, 0},
    {"ProductionOutput", {"structures", "302", "Production=42"}, "profacsd.dat", 2, 13, 42},
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

class Set : public RulesTest, public testing::WithParamInterface<SetCase> {};

// The value lands in its word, and no byte outside that entry of that file changes.
TEST_P(Set, WritesTheFieldIntoItsEntryOnly) {
  const auto& c = GetParam();
  const auto before = folderBytes(data());
  std::vector<std::string> args{dataArg(), "set"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto result = runRules(args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("1 entry changed; rule files written\n"));

  EXPECT_EQ(wordOf(c.file, c.entry, c.word), c.value);
  const auto after = folderBytes(data());
  const auto& shape = shapeOf(c.file);
  const std::size_t first = kHeaderSize + (c.entry - 1) * shape.entrySize();
  for (const auto& [name, bytes] : after) {
    const auto& was = before.at(name);
    ASSERT_EQ(bytes.size(), was.size()) << name;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool inEntry = name == c.file && i >= first && i < first + shape.entrySize();
      if (!inEntry) {
        ASSERT_EQ(bytes[i], was[i]) << name << " byte " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachUnit, Set, testing::ValuesIn(kSets),
                         [](const auto& info) { return info.param.name; });

TEST_F(RulesTest, SettingTheValueAnEntryHasWritesNothing) {
  const auto before = folderBytes(data());
  const auto result = runRules({dataArg(), "set", "capships", "1", "Cost=100", "Rebel=true"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "no change; nothing written\n");
  EXPECT_EQ(folderBytes(data()), before);
}

TEST_F(RulesTest, DiffNamesEachChangedFieldOnce) {
  const fs::path copy = dir_.path() / "copy";
  fs::copy(data(), copy);
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"capships", "1", "Cost=321"}, {"fighters", "1", "Blasters=11"}}) {
    std::vector<std::string> args{"--data", copy.string(), "set"};
    args.insert(args.end(), change.begin(), change.end());
    ASSERT_EQ(runRules(args).status, 0);
  }

  const auto diff = runRules({"diff", data().string(), copy.string()});
  EXPECT_EQ(diff.status, 1) << diff.err;
  // The store turned the Rebel word 2 into 1; the blasters' copy in word 21 follows the field.
  EXPECT_EQ(diff.out,
            "capships 001 (Alder Picket) Cost: 100 -> 321\n"
            "capships 001 (Alder Picket) word 6: 2 -> 1\n"
            "fighters 001 (Swift Dart) Blasters: 10 -> 11\n");
}

// Wine prefixes exist on Linux alone.
#ifndef _WIN32
TEST_F(RulesTest, DiffOfTwoSeedsReadsPrefixesFoldersAndExportsAlike) {
  const auto other = demo::writeDemoPrefix(dir_.path() / "other", {.seed = 2});
  const auto byFolder = runRules({"diff", data().string(), other.string()});
  EXPECT_EQ(byFolder.status, 1) << byFolder.err;
  for (auto first : {"capships 001 (Alder Picket) ", "fighters 001 (Swift Dart) ",
                     "troops 001 (1st Highland Guard) ", "specops 001 (Pathfinder Team) ",
                     "characters 101 (Anselm Varro) ", "structures 101 (Orbital Slipway) "}) {
    EXPECT_THAT(byFolder.out, HasSubstr(first));
  }

  const auto exported = runRules({"--prefix", (dir_.path() / "other").string(), "export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto file = dir_.write("other.json", exported.out);
  EXPECT_EQ(runRules({"diff", prefix().string(), file.string()}).out, byFolder.out);

  const auto same = runRules({"diff", prefix().string(), data().string()});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
}
#endif

// Against an installation, an export of some units says only what differs in those.
TEST_F(RulesTest, DiffOfAPartialExportComparesOnlyWhatItNames) {
  const auto exported = runRules({dataArg(), "export", "specops"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto file = dir_.write("specops.json", exported.out);
  const auto same = runRules({"diff", file.string(), data().string()});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");

  ASSERT_EQ(runRules({dataArg(), "set", "capships", "1", "Cost=321"}).status, 0);
  ASSERT_EQ(runRules({dataArg(), "set", "specops", "1", "Espionage=4321"}).status, 0);
  const auto diff = runRules({"diff", data().string(), file.string()});
  EXPECT_EQ(diff.status, 1);
  const auto was =
      nlohmann::json::parse(exported.out)["units"]["specops"][0]["fields"]["Espionage"];
  EXPECT_EQ(diff.out, "specops 001 (Pathfinder Team) Espionage: 4321 -> " + was.dump() + "\n");
}

#ifndef _WIN32
TEST_F(RulesTest, LocateShowsTheRecordAndItsFolders) {
  demo::writeDemoPrefix(dir_.path() / "wow",
                        {.win64 = true, .upperCaseNames = true, .installFolder = "D:\\Korvane"});
  ::setenv("WINEPREFIX", (dir_.path() / "wow").c_str(), 1);
  const auto result = runRules({"locate"});
  ::unsetenv("WINEPREFIX");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "prefix:          " + (dir_.path() / "wow").string() +
                "\n"
                "registry key:    HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Brelmont\\Korvane\n"
                "install folder:  D:\\Korvane\n"
                "data folder:     D:\\Korvane\\GDATA\\\n"
                "host folder:     " +
                (dir_.path() / "wow/drive_d/Korvane/GDATA").string() + "\n");
}

// Without a prefix named, the search runs through the launchers' prefixes; --all lists each
// with the record, the one taken marked, and one whose system.reg cannot be read.
TEST_F(RulesTest, LocateAllListsEveryPrefixWithTheRecord) {
  const fs::path home = dir_.makeDir("home");
  const ScopedEnv homeVariable("HOME", home.string());
  const ScopedEnv winePrefix("WINEPREFIX", std::nullopt);
  const ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
  const ScopedEnv configHome("XDG_CONFIG_HOME", std::nullopt);
  const ScopedEnv cacheHome("XDG_CACHE_HOME", std::nullopt);
  const ScopedEnv steamDir("STEAM_DIR", std::nullopt);
  const fs::path steam = home / ".local/share/Steam/steamapps/compatdata/4711/pfx";
  const fs::path bottle = home / ".local/share/bottles/bottles/Korvane";
  demo::writeDemoPrefix(steam, {.win64 = true});
  demo::writeDemoPrefix(bottle, {.installFolder = "D:\\Korvane"});
  // Times the output can show: 2024-05-02 10:00:00 UTC and the hours before it.
  const auto at = [](std::chrono::hours before) {
    return std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1714644000) - before));
  };
  fs::last_write_time(steam / "system.reg", at(std::chrono::hours(3)));
  dir_.write(fs::relative(steam.parent_path() / "pfx.lock", dir_.path()), "");
  fs::last_write_time(steam.parent_path() / "pfx.lock", at(std::chrono::hours(0)));
  fs::last_write_time(bottle / "system.reg", at(std::chrono::hours(1)));
  fs::last_write_time(dir_.makeDir("home/Games/broken/system.reg"), at(std::chrono::hours(2)));

  const auto all = runRules({"locate", "--all"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(all.out,
            "prefix:          " + steam.string() +
                " (Steam, taken: used last of the 2 prefixes with the record)\n"
                "used last:       2024-05-02 10:00:00 UTC (its pfx.lock)\n"
                "registry key:    HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Brelmont\\Korvane\n"
                "install folder:  C:\\Games\\Korvane\n"
                "data folder:     C:\\Games\\Korvane\\GDATA\\\n"
                "host folder:     " +
                (steam / "drive_c/Games/Korvane/gdata").string() +
                "\n"
                "\n"
                "prefix:          " +
                bottle.string() +
                " (Bottles)\n"
                "used last:       2024-05-02 09:00:00 UTC (its system.reg)\n"
                "registry key:    HKEY_LOCAL_MACHINE\\SOFTWARE\\Brelmont\\Korvane\n"
                "install folder:  D:\\Korvane\n"
                "data folder:     D:\\Korvane\\GDATA\\\n"
                "host folder:     " +
                (bottle / "drive_d/Korvane/gdata").string() +
                "\n"
                "\n"
                "prefix:          " +
                (home / "Games/broken").string() +
                " (Lutris)\n"
                "used last:       2024-05-02 08:00:00 UTC (its system.reg)\n"
                "problem:         cannot read " +
                (home / "Games/broken/system.reg").string() + ": it is a folder\n");

  const auto taken = runRules({"locate"});
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_THAT(taken.out, HasSubstr("prefix:          " + steam.string() + "\n"));

  fs::remove_all(steam);
  fs::remove_all(bottle);
  const auto none = runRules({"locate", "--all"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_THAT(none.err,
              HasSubstr("korvane-rules: no installation record in " + (home / ".wine").string() +
                        " nor in any of the 1 prefix of Steam, Lutris, umu, Bottles, Heroic, "
                        "PlayOnLinux, winetricks, CrossOver, Faugus, PortProton and minigalaxy: "
                        "no value DataLocation under "));
  // Where it looked, and what it read.
  for (const std::string& place :
       {"  Steam " + (home / ".local/share/Steam").string() + ": found, 0 prefixes\n",
        "  Steam " + (home / ".steam/steam").string() + ": not found\n",
        "  Lutris " + (home / "Games").string() + ": found, 1 prefix\n",
        "  Bottles " + (home / ".local/share/bottles").string() + ": found, 0 prefixes\n",
        "  Heroic " + (home / ".config/heroic").string() + ": not found\n",
        std::string("korvane-rules: looked at 2 prefixes: 0 registries read, 0 known unchanged "
                    "since an earlier search\n")}) {
    EXPECT_THAT(none.err, HasSubstr(place));
  }
}

TEST_F(RulesTest, RelativeFoldersStartAtTheWorkingFolder) {
  const auto cwd = fs::current_path();
  fs::current_path(dir_.path());
  const auto byFolder = runRules({"--data", fs::relative(data()).string(), "export", "troops"});
  const auto byPrefix = runRules({"--prefix", "prefix", "export", "troops"});
  fs::current_path(cwd);
  EXPECT_EQ(byFolder.status, 0) << byFolder.err;
  EXPECT_THAT(byFolder.out, HasSubstr("1st Highland Guard"));
  EXPECT_EQ(byPrefix.out, byFolder.out) << byPrefix.err;
}

// A command with no installation anywhere says every place it looked and how to name one, as
// locate does, and reads nothing.
TEST_F(RulesTest, CommandsWithoutAnInstallationSayWhereTheyLooked) {
  const fs::path home = dir_.makeDir("home");
  const ScopedEnv homeVariable("HOME", home.string());
  const ScopedEnv winePrefix("WINEPREFIX", std::nullopt);
  const ScopedEnv configHome("XDG_CONFIG_HOME", std::nullopt);
  const ScopedEnv cacheHome("XDG_CACHE_HOME", std::nullopt);
  const ScopedEnv steamDir("STEAM_DIR", std::nullopt);
  for (const char* command : {"check", "export", "locate"}) {
    SCOPED_TRACE(command);
    const auto result = runRules({command});
    EXPECT_EQ(result.status, std::string(command) == "locate" ? 1 : 2);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr("no installation record in " + (home / ".wine").string()));
    EXPECT_THAT(result.err, HasSubstr("looked for the launchers' prefixes in:\n  Steam "));
    EXPECT_THAT(result.err, testing::EndsWith(
                                "korvane-rules: name the game's Wine prefix with --prefix PREFIX, "
                                "or the folder of its nine rule files with --data FOLDER\n"));
  }
}

TEST_F(RulesTest, LocateWithoutAnInstallationSaysWhy) {
  const auto empty = dir_.makeDir("empty");
  dir_.write("bare/system.reg", "WINE REGISTRY Version 2\n");
  const std::string next =
      "; name the game's Wine prefix with --prefix PREFIX, or the folder of its nine rule files "
      "with --data FOLDER";
  const struct {
    std::string prefix;
    std::string message;
  } cases[] = {
      {empty.string(), empty.string() + " is no Wine prefix: it has no system.reg" + next},
      {(dir_.path() / "bare").string(),
       "no installation record in " + (dir_.path() / "bare/system.reg").string() +
           ": no value DataLocation under \\SOFTWARE\\Wow6432Node\\Brelmont\\Korvane or "
           "\\SOFTWARE\\Brelmont\\Korvane; Wine writes its registry to disk some seconds after "
           "a change, so for a game installed a moment ago run `wineserver -k` or wait half a "
           "minute" +
           next},
      {(dir_.path() / "none").string(),
       "no such folder: " + (dir_.path() / "none").string() + next},
  };
  for (const auto& c : cases) {
    const auto result = runRules({"--prefix", c.prefix, "locate"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "korvane-rules: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
  }
}
#endif

// The demo installation a newcomer tries first has nothing to report; the odd values that the
// game's files may hold come only when asked for, and check finds them.
TEST_F(RulesTest, CheckPassesTheDemoAndFindsItsOddValuesOnlyWhenAskedFor) {
  const auto fresh = demo::writeDemoRuleFiles(dir_.path() / "fresh", {});
  const auto clean = runRules({"--data=" + fresh.string(), "check"});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;

  const auto odd = demo::writeDemoRuleFiles(dir_.path() / "odd", {.oddValues = true});
  const auto found = runRules({"--data=" + odd.string(), "check"});
  EXPECT_EQ(found.status, 1) << found.err;
  EXPECT_THAT(found.out, HasSubstr("flag word is "));
}

TEST_F(RulesTest, CheckListsEveryFinding) {
  patchWord("manfacsd.dat", 2, 8, 0);  // a manufacturing facility's cost
  patchWord("profacsd.dat", 1, 9, 0);  // no production facility has a maintenance to guard
  patchWord("specfcsd.dat", 9, 8, 0);  // the ninth special force cannot be changed anyway
  fs::remove(data() / "troopsd.dat");
  fs::resize_file(data() / "mncharsd.dat", 100);

  const auto result = runRules({dataArg(), "check"});
  EXPECT_EQ(result.status, 1) << result.err;
  const auto lines = linesOf(result.out);
  const auto has = [&](std::vector<std::string> parts) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
        return line.find(part) != std::string::npos;
      });
    });
  };
  EXPECT_TRUE(
      has({"capshpsd.dat", "capships 001 (Alder Picket)", "Rebel", "flag word is 2, not 0 or 1"}));
  EXPECT_TRUE(has({"troopsd.dat", "missing"}));
  EXPECT_TRUE(has({"mncharsd.dat", "too short: 100 of 8008 bytes"}));
  EXPECT_TRUE(has({"manfacsd.dat", "structures 102 (Drill Grounds)", "Cost", "is 0"}));
  EXPECT_FALSE(has({"structures 301", "Maintenance"}));
  EXPECT_FALSE(has({"specops 009", "Cost"}));
  // A file that was not read whole is not judged entry by entry.
  EXPECT_FALSE(has({"characters 3"}));
  EXPECT_FALSE(has({"characters 4"}));
  EXPECT_THAT(result.out, testing::StartsWith("FILE "));
  EXPECT_THAT(lines.back(), testing::EndsWith(" findings"));
}

TEST_F(RulesTest, ExportShowsFieldsAsTheEditorDoes) {
  const auto json = runRules({dataArg(), "export", "capships"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto root = nlohmann::ordered_json::parse(json.out);
  ASSERT_EQ(root["units"].size(), 1u);
  const auto& ship = root["units"]["capships"].at(0);
  EXPECT_EQ(ship["number"], 1);
  EXPECT_EQ(ship["name"], "Alder Picket");
  EXPECT_EQ(ship["file"], "capshpsd.dat");
  EXPECT_EQ(ship["entry"], 1);
  const auto& fields = ship["fields"];
  EXPECT_EQ(fields.begin().key(), "Rebel");
  EXPECT_EQ(fields["Rebel"], true);
  EXPECT_EQ(fields["Imperial"], false);
  EXPECT_EQ(fields["Cost"], 100);
  EXPECT_FALSE(fields.contains("Word0"));
  // The words no field shows as they stand: Word0 among them, the flag words, not Cost's.
  EXPECT_TRUE(ship["words"].contains("0"));
  EXPECT_EQ(ship["words"]["6"], 2);
  EXPECT_FALSE(ship["words"].contains("8"));

  // A row per entry, a column per field; the blasters' copy in word 21 stays in the JSON.
  const auto csv = runRules({dataArg(), "export", "--format", "csv", "fighters"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string head =
      "unit,number,name,Rebel,Imperial,Cost,Maintenance,AIValue,Sensors,Shields,SquadronSize,SLE,"
      "Maneur,Hyper,Blasters,Ions,Torpedo,Bombs,BombMod\r\n";
  ASSERT_THAT(csv.out, testing::StartsWith(head + "fighters,1,\"Swift Dart\",true,false,"));
  std::vector<std::string> cells;
  std::istringstream row(
      csv.out.substr(head.size(), csv.out.find('\r', head.size()) - head.size()));
  for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 19u);
  EXPECT_EQ(cells[14], "10");
}

TEST(Rules, HelpAndBadCommandLines) {
  const auto help = runRules({"--help"});
  EXPECT_EQ(help.status, 0);
  for (auto command : {"locate", "check", "export", "import", "set", "diff"}) {
    EXPECT_THAT(help.out, HasSubstr(command));
  }
  EXPECT_EQ(runRules({"set", "--help"}).status, 0);

  for (const auto& args : {std::vector<std::string>{},
                           {"frobnicate"},
                           {"export", "--format", "xml"},
                           {"--prefix", "/tmp", "--data", "/tmp", "export"},
                           {"export", "boats"}}) {
    const auto result = runRules(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

}  // namespace
}  // namespace kvn::test
