// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;

TEST_F(RulesTest, ImportingAnUnchangedExportWritesNothing) {
  const auto before = folderBytes(data());
  for (const std::vector<std::string>& units :
       {std::vector<std::string>{}, {"characters"}, {"specops", "structures"}}) {
    std::vector<std::string> args{dataArg(), "export"};
    args.insert(args.end(), units.begin(), units.end());
    const auto exported = runRules(args);
    ASSERT_EQ(exported.status, 0) << exported.err;

    const auto imported = runRules({dataArg(), "import", "-"}, exported.out);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "no change; nothing written\n");
    EXPECT_EQ(folderBytes(data()), before);
  }
}

// One change in each of the nine files; each store also rewrites the entry's flag words as 1 or
// 0 and the fighter's copy of its blasters, which the export's words then put back.
TEST_F(RulesTest, AnEarlierExportRestoresEveryFileExactly) {
  const auto original = folderBytes(data());
  const auto exported = runRules({dataArg(), "export"});
  ASSERT_EQ(exported.status, 0) << exported.err;

  const std::vector<std::string> changes[] = {
      {"capships", "1", "Cost=321"},
      {"fighters", "1", "Blasters=99999"},
      {"troops", "1", "Attack=99999"},
      {"specops", "1", "Espionage=99999"},
      {"characters", "101", "Diplo=99999"},
      {"characters", "301", "Diplo=99999"},
      {"structures", "101", "Production=99999"},
      {"structures", "201", "Attack=99999"},
      {"structures", "301", "Production=99999"},
  };
  for (const auto& change : changes) {
    std::vector<std::string> args{dataArg(), "set"};
    args.insert(args.end(), change.begin(), change.end());
    const auto set = runRules(args);
    ASSERT_EQ(set.status, 0) << set.err;
  }
  const auto changed = folderBytes(data());
  for (const auto& shape : kCatalogue) {
    EXPECT_NE(changed.at(std::string(shape.name)), original.at(std::string(shape.name)))
        << shape.name;
  }
  EXPECT_EQ(wordOf("capshpsd.dat", 1, 6), 1u);
  EXPECT_EQ(wordOf("fightsd.dat", 1, 21), 99999u);

  const auto imported = runRules({dataArg(), "import", "-"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_THAT(imported.out, HasSubstr("capships 001 (Alder Picket) Cost: 321 -> 100\n"));
  EXPECT_THAT(imported.out, HasSubstr("capships 001 (Alder Picket) word 6: 1 -> 2\n"));
  EXPECT_THAT(imported.out, HasSubstr("9 entries changed"));
  EXPECT_EQ(folderBytes(data()), original);
}

// What an edited export says is what the files hold afterwards, down to the words: the store
// of the changed entry does not turn the unchanged Rebel word 2 into 1.
TEST_F(RulesTest, AnEditedExportImportsAsEdited) {
  const auto exported = runRules({dataArg(), "export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  auto edited = nlohmann::json::parse(exported.out);
  edited["units"]["capships"][0]["fields"]["Cost"] = 222;
  edited["units"]["structures"][6]["fields"]["Attack"] = "$10";
  edited["units"]["characters"][0]["fields"]["Sensei"] = true;
  edited["units"]["characters"][0]["words"]["36"] = 1;
  const auto file = dir_.write("edited.json", edited.dump());

  const auto imported = runRules({dataArg(), "import", file.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(wordOf("capshpsd.dat", 1, 8), 222u);
  EXPECT_EQ(wordOf("capshpsd.dat", 1, 6), 2u);
  EXPECT_EQ(wordOf("deffacsd.dat", 1, 13), 16u);
  EXPECT_EQ(wordOf("mjcharsd.dat", 1, 36), 1u);

  const auto diff = runRules({"diff", file.string(), data().string()});
  EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
  EXPECT_EQ(diff.out, "");
}

std::string exportOf(const std::string& unit, const std::string& entries) {
  return R"({"format": "korvane-rules", "version": 1, "units": {")" + unit + R"(": [)" + entries +
         "]}}";
}

struct Refusal {
  std::string name;
  std::vector<std::string> args;  // after --data; an import reads `input`
  std::string input;
  std::string message;
};

const Refusal kRefusals[] = {
    {"NotJson", {"import", "-"}, R"({"format": "korvane-rules", "units": {"capsh)", "not JSON"},
    {"Foreign", {"import", "-"}, R"({"name": "x", "units": {}})", "not a korvane-rules export"},
    {"NewerVersion",
     {"import", "-"},
     R"({"format": "korvane-rules", "version": 2, "units": {}})",
     "export version 2 is not supported"},
    {"UnknownUnit", {"import", "-"}, exportOf("boats", ""), "unknown unit 'boats'"},
    {"UnknownEntry",
     {"import", "-"},
     exportOf("capships", R"({"number": 31})"),
     "capships has no entry 31"},
    {"EntryNumberBeyond32Bits",
     {"import", "-"},
     exportOf("capships", R"({"number": 4294967297})"),
     "capships has no entry 4294967297"},
    {"UnknownKey",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "feilds": {}})"),
     "capships 001 (Alder Picket) feilds: unknown key"},
    {"NameOfAnotherEntry",
     {"import", "-"},
     exportOf("fighters", R"({"number": 2, "name": "Swift Dart"})"),
     R"(fighters 002 (Kite Interceptor) name: "Swift Dart" does not match "Kite Interceptor")"},
    {"UnknownField",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "fields": {"Speed": 3}})"),
     "capships 001 (Alder Picket) Speed: no such field (fields: Rebel, Imperial, Cost,"},
    {"NotANumber",
     {"import", "-"},
     exportOf("troops", R"({"number": 4, "fields": {"Attack": "lots"}})"),
     "troops 004 (4th Garrison Watch) Attack: 'lots' is not a number"},
    {"Negative",
     {"import", "-"},
     exportOf("troops", R"({"number": 4, "fields": {"Attack": -1}})"),
     "troops 004 (4th Garrison Watch) Attack: -1 is out of range (0 to 4294967295)"},
    {"Above32Bits",
     {"import", "-"},
     exportOf("capships", R"({"number": 2, "words": {"1": 4294967296}})"),
     "capships 002 (Birchmoor Escort) word 1: 4294967296 is out of range"},
    {"FlagNotBoolean",
     {"import", "-"},
     exportOf("capships", R"({"number": 2, "fields": {"GravWell": "yes"}})"),
     "capships 002 (Birchmoor Escort) GravWell: 'yes' is not true or false"},
    {"ZeroCost",
     {"import", "-"},
     exportOf("fighters", R"({"number": 3, "fields": {"Cost": 0}})"),
     "fighters 003 (Heron Bomber) Cost: may not be 0"},
    {"ZeroMaintenance",
     {"import", "-"},
     exportOf("structures", R"({"number": 205, "fields": {"Maintenance": 0}})"),
     "structures 205 (Planetary Screen) Maintenance: may not be 0"},
    {"ReadOnlySpecialForce",
     {"import", "-"},
     exportOf("specops", R"({"number": 9, "fields": {"Combat": 99999}})"),
     "specops 009 (<Sealed Archive Team>) Combat: read-only"},
    {"ReadOnlySpecialForceWord",
     {"import", "-"},
     exportOf("specops", R"({"number": 9, "words": {"12": 7}})"),
     "specops 009 (<Sealed Archive Team>) word 12: the entry is read-only"},
    {"CharacterHealth",
     {"import", "-"},
     exportOf("characters", R"({"number": 305, "fields": {"Health": 1234567}})"),
     "characters 305 (Emmet Fairley) Health: read-only"},
    {"CharacterOwnership",
     {"set", "characters", "anselm varro", "Rebel=true"},
     "",
     "characters 101 (Anselm Varro) Rebel: read-only"},
    {"MajorForceProbability",
     {"set", "characters", "102", "ForceProp=99999"},
     "",
     "characters 102 (Brenna Castell) ForceProp: read-only"},
    {"MinorTeacher",
     {"set", "characters", "428", "Sensei=1"},
     "",
     "characters 428 (Greer Holcombe) Sensei: read-only"},
    {"CharacterAIValue",
     {"set", "characters", "301", "AIValue=5"},
     "",
     "characters 301 (Ada Brightwater) AIValue: a minor character has no such field"},
    {"DefenseProduction",
     {"set", "structures", "201", "Production=5"},
     "",
     "structures 201 (Flak Battery) Production: a defense facility has no such field"},
    {"ManufacturingAttack",
     {"set", "structures", "106", "Attack=5"},
     "",
     "structures 106 (Design Forge) Attack: a manufacturing facility has no such field"},
    {"ProductionMaintenance",
     {"set", "structures", "302", "Maintenance=99999"},
     "",
     "structures 302 (Refinery) Maintenance: read-only"},
    {"CarriedWordAsField",
     {"set", "capships", "1", "Word0=5"},
     "",
     "capships 001 (Alder Picket) Word0: a capital ship has no such field"},
    {"WordShownByAField",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "words": {"8": 5}})"),
     "capships 001 (Alder Picket) word 8: a field shows this word"},
    {"NoSuchWord",
     {"import", "-"},
     exportOf("structures", R"({"number": 101, "words": {"14": 5}})"),
     "structures 101 (Orbital Slipway) word 14: no such word (words 0 to 13)"},
    {"LaterEntryRefused",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "fields": {"Cost": 77}},
                              {"number": 2, "fields": {"Cost": 0}})"),
     "capships 002 (Birchmoor Escort) Cost: may not be 0"},
    {"NoAssignment", {"set", "troops", "1", "Attack"}, "", "expected FIELD=VALUE, not 'Attack'"},
    {"UnknownEntryName",
     {"set", "troops", "11th Hussars", "Attack=1"},
     "",
     "troops has no entry '11th Hussars' (numbers 001-010, or a display name)"},
    {"UnknownUnitForSet", {"set", "boats", "1", "Cost=1"}, "", "boats not in {capships,"},
    {"MissingFile",
     {"import", "/no/such/export.json"},
     "",
     "/no/such/export.json cannot be read: "},
    // The library's printing of such a value recursed once per level, past the end of the stack.
    {"NestedTooDeep", {"import", "-"}, std::string(70000, '['), "nested more than 64 deep"},
    {"NestedTooDeepInADiff", {"diff", "-", "-"}, std::string(70000, '['), "nested more than 64"},
    {"NestedTooDeepInAnEntry",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "fields": {"Cost": )" + std::string(65, '[')),
     "nested more than 64 deep"},
    // The last would have won, quietly.
    {"DuplicateUnit",
     {"import", "-"},
     R"({"format": "korvane-rules", "version": 1, "units": {"capships": [], "capships": []}})",
     R"(the key "capships" is given twice in one object)"},
    {"DuplicateField",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "fields": {"Cost": 5, "Cost": 6}})"),
     R"(the key "Cost" is given twice in one object)"},
    {"NumberBeyondADouble",
     {"import", "-"},
     exportOf("capships", R"({"number": 1, "fields": {"Cost": 1e400}})"),
     "korvane-rules: the number 1e400 is too large (fields and words hold 0 to 4294967295)\n"},
};

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class Refused : public RulesTest, public testing::WithParamInterface<Refusal> {};

TEST_P(Refused, ChangesNoByteAndSaysWhy) {
  const auto& refusal = GetParam();
  const auto before = folderBytes(data());
  std::vector<std::string> args{dataArg()};
  args.insert(args.end(), refusal.args.begin(), refusal.args.end());
  const auto result = runRules(args, refusal.input);
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr(refusal.message));
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(folderBytes(data()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refused, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kvn::test
