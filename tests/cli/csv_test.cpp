// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include "cli_fixture.h"

namespace kvn::test {
namespace {

using testing::HasSubstr;

// Imports CSV sheets into the fixture's installation and compares the whole data folder with what
// each sheet should have changed. A table gives the text of a sheet, the status, a piece of the
// message and the words written; the test saves the text as a file, runs import and applies those
// words to the bytes read beforehand. A refused sheet lists no words, so it must leave every file
// as it was. A second test exports each unit and reads it back, both as written and as a
// spreadsheet would save it. The byte order mark is defined ahead of the table because the table's
// texts are built from it during initialisation.
const std::string kBom = "\xEF\xBB\xBF";

// A sheet as LibreOffice Calc saves it (UTF-8 with its byte order mark, CRLF, TRUE and FALSE,
// quotes where it chose them), imported into the fixture: capital ship 1 costs 100 with Rebel
// word 2 and Imperial word 0; fighter 1 has blasters 10 in word 36 and its copy, word 21.
struct Sheet {
  std::string name;
  std::string csv;
  // 0 when the sheet was accepted, even if it changes nothing, and 2 when it was refused as a
  // whole.
  int status;
  std::string said;  // on stdout, or for status 2 on stderr
  // Each word that may differ afterwards, copies included: a change of Blasters needs both word 36
  // and word 21 here. An empty list means that no byte may change.
  std::vector<Word> written;
};

const Sheet kSheets[] = {
    {"ByteOrderMarkAndCrlf",
     kBom + "unit,number,name,Cost\r\ncapships,1,Alder Picket,120\r\n",
     0,
     "capships 001 (Alder Picket) Cost: 100 -> 120\n1 change made; rule files written\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"QuotedCells",
     kBom +
         "\"unit\",\"number\",\"name\",\"Cost\"\r\n\"capships\",\"1\",\"Alder Picket\",\"120\"\r\n",
     0,
     "Cost: 100 -> 120\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"LinesEndingInLf",
     "unit,number,Cost\ncapships,1,120\n\n",
     0,
     "Cost: 100 -> 120\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"TrueAndFalse",
     kBom + "unit,number,Rebel,Imperial\r\ncapships,1,FALSE,TRUE\r\n",
     0,
     "capships 001 (Alder Picket) Rebel: true -> false\n"
     "capships 001 (Alder Picket) Imperial: false -> true\n",
     {{"capshpsd.dat", 1, 6, 0}, {"capshpsd.dat", 1, 7, 1}}},
    // The unchanged flag keeps its word 2: only the changed field's word is written.
    {"UnchangedFlagKeepsItsWord",
     kBom + "unit,number,Rebel,Cost\r\ncapships,1,TRUE,120\r\n",
     0,
     "1 change made",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"WholeNumbersWithAPoint",
     kBom + "unit,number,Cost\r\ncapships,1.0,120.00\r\n",
     0,
     "Cost: 100 -> 120\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"ReorderedColumns",
     kBom + "Blasters,number,unit\r\n12,1,fighters\r\n",
     0,
     "fighters 001 (Swift Dart) Blasters: 10 -> 12 (also writes word 21)\n",
     {{"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}}},
    {"LeftOutColumnsChangeNothing",
     kBom + "unit,number,name\r\ncapships,1,Alder Picket\r\n",
     0,
     "no change; nothing written\n",
     {}},
    {"SemicolonsBetweenCells",
     kBom + "unit;number;Cost\r\ncapships;1;120\r\n",
     0,
     "Cost: 100 -> 120\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"SeveralUnitsWithEmptyCells",
     kBom + "unit,number,Cost,Blasters,AIValue\r\ncapships,1,120,,\r\nfighters,1,,12,\r\n"
            "characters,301,,,\r\n",
     0,
     "capships 001 (Alder Picket) Cost: 100 -> 120\n"
     "fighters 001 (Swift Dart) Blasters: 10 -> 12 (also writes word 21)\n"
     "2 changes made; rule files written\n",
     {{"capshpsd.dat", 1, 8, 120}, {"fightsd.dat", 1, 36, 12}, {"fightsd.dat", 1, 21, 12}}},
    {"HeadersInAnyCaseOrByCaption",
     kBom + "UNIT,Number,cost,Weapon Recharge\r\ncapships,1,120,\r\n",
     0,
     "capships 001 (Alder Picket) Cost: 100 -> 120\n",
     {{"capshpsd.dat", 1, 8, 120}}},
    {"OneFieldTwice",
     kBom + "unit,number,Cost,cost\r\ncapships,1,120,130\r\n",
     2,
     "capships 001 (Alder Picket) cost: given twice (line 2)\n",
     {}},
    {"NotOurs",
     kBom + "Name,Price\r\nWidget,3\r\n",
     2,
     "not a korvane-rules CSV: a CSV of korvane-rules has a first line that names the columns "
     "unit, number, name and fields of the unit, as `korvane-rules export UNIT --format csv` "
     "writes it; this one begins: Name,Price\n",
     {}},
    {"UnknownField",
     kBom + "unit,number,Colour\r\ncapships,1,red\r\n",
     2,
     "line 2: capships has no field 'Colour'\n",
     {}},
    {"ZeroCost", kBom + "unit,number,Cost\r\ncapships,1,0\r\n", 2, "Cost: may not be 0\n", {}},
    {"Fraction",
     kBom + "unit,number,Cost\r\ncapships,1,120.5\r\n",
     2,
     "capships 001 (Alder Picket) Cost: '120.5' is not a number\n",
     {}},
    {"NotAFlag",
     kBom + "unit,number,Rebel\r\ncapships,1,maybe\r\n",
     2,
     "Rebel: 'maybe' is not true or false\n",
     {}},
    {"RaggedRow",
     kBom + "unit,number,Cost\r\ncapships,1\r\n",
     2,
     "line 2 has 2 cells where the first line names 3 columns\n",
     {}},
    {"BrokenQuote",
     kBom + "unit,number,Cost\r\ncapships,1,\"12\r\n",
     2,
     "not CSV after line 1",
     {}},
    {"EmptyCellChangesNothing",
     kBom + "unit,number,Cost,Rebel\r\ncapships,1,,\r\n",
     0,
     "no change; nothing written\n",
     {}},
    {"ReadOnlyField",
     kBom + "unit,number,Health\r\ncharacters,305,1234567\r\n",
     2,
     "characters 305 (Emmet Fairley) Health: read-only\n",
     {}},
    {"SameEntryTwice",
     kBom + "unit,number,Cost\r\ncapships,1,120\r\ncapships,001,130\r\n",
     2,
     "capships 001 (Alder Picket) number: listed twice\n",
     {}},
    {"WrongName",
     kBom + "unit,number,name,Cost\r\ncapships,1,Other Ship,120\r\n",
     2,
     "capships 001 (Alder Picket) name: 'Other Ship' does not match (line 2)\n",
     {}},
};

// Gives failure messages the row's name; googletest would otherwise print the struct as raw bytes.
void PrintTo(const Sheet& s, std::ostream* os) {
  *os << s.name;
}

// Each sheet meets a newly built installation, so the old values in the expected messages, such as
// Cost 100, hold for every row.
class Sheets : public RulesTest, public testing::WithParamInterface<Sheet> {};

TEST_P(Sheets, ImportAsCalcSavedThem) {
  const Sheet& sheet = GetParam();
  const auto before = folderBytes(data());
  const auto file = dir_.write("sheet.csv", sheet.csv);
  const auto result = runRules({dataArg(), "import", file.string()});
  EXPECT_EQ(result.status, sheet.status) << result.out << result.err;
  // Refusals are reported on stderr and changes on stdout, so the status decides which stream must
  // hold the expected piece.
  EXPECT_THAT(sheet.status == 2 ? result.err : result.out, HasSubstr(sheet.said));
  // The expected folder is the old bytes with the listed words laid over them, lowest byte first:
  // a Cost of 120 becomes 78 00 00 00 in hexadecimal. A stray write to another word, entry or file
  // therefore fails here, with the file and the first differing byte named.
  EXPECT_TRUE(sameFiles(folderBytes(data()), with(before, sheet.written)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Sheets, testing::ValuesIn(kSheets),
                         [](const auto& info) { return info.param.name; });

// Every unit's sheet read back as written, and as Calc saves it again: a byte order mark, texts
// without quotes, TRUE and FALSE.
TEST_F(RulesTest, EveryUnitsSheetReadsBackUnchanged) {
  const auto before = folderBytes(data());
  for (const char* unit :
       {"capships", "fighters", "troops", "specops", "characters", "structures"}) {
    const auto exported = runRules({dataArg(), "export", unit, "--format", "csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::string calc = kBom;
    // Dropping every quote keeps the sheet valid only as long as no name in the demo contains a
    // comma, a quote or a line break.
    for (char c : exported.out) {
      if (c != '"') calc += c;
    }
    // The leading comma ties the match to the start of a cell. The search is case-sensitive, so
    // going on from the same place after a replacement does not find the new text again.
    for (const auto& [from, to] : {std::pair{",true", ",TRUE"}, {",false", ",FALSE"}}) {
      for (auto at = calc.find(from); at != std::string::npos; at = calc.find(from, at)) {
        calc.replace(at, std::string(from).size(), to);
      }
    }
    for (const std::string& sheet : {exported.out, calc}) {
      // The dash makes import read the sheet from its standard input, which runRules fills from
      // its second argument.
      const auto imported = runRules({dataArg(), "import", "-"}, sheet);
      EXPECT_EQ(imported.status, 0) << unit << ": " << imported.err;
      // The fixture's Rebel word 2 is exported as true and read back as true, so it must not count
      // as a change.
      EXPECT_EQ(imported.out, "no change; nothing written\n") << unit;
    }
  }
  EXPECT_TRUE(sameFiles(folderBytes(data()), before));

  // Units have different fields and so different columns; without a unit named, the CSV export is
  // refused instead of mixing them.
  const auto all = runRules({dataArg(), "export", "--format", "csv"});
  EXPECT_EQ(all.status, 2);
  EXPECT_THAT(all.err, HasSubstr("a CSV export holds one unit"));
}

}  // namespace
}  // namespace kvn::test
