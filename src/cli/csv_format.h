// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSV for spreadsheets: one unit to a file, one row per entry and one column per field,
//
//   unit,number,name,Rebel,Imperial,Cost,...
//   fighters,1,"Swift Dart",true,false,158,...
//
// with a cell left empty where the entry has no such field; an empty cell is read as no value. One
// unit to a file, since a sheet is one table: the units have different fields, and a column of
// Costs that mixed fighters with capital ships would be multiplied as one. The unit column tells an
// import which unit a file is, and lets sheets of several units pasted together be read all the
// same. The words that no field shows stay in the JSON export: a spreadsheet balances fields.
//
// An import takes what spreadsheets write: a UTF-8 byte order mark, CRLF, quoted cells, TRUE and
// FALSE, 120.0 for a whole number, semicolons or tabs between cells, columns in any order or left
// out (a column left out, or a cell left empty, changes nothing).

#include <string>
#include <string_view>

#include "cli/records.h"

namespace kvn::cli {

// Throws InputError unless the records are of one unit.
std::string toCsv(const Records& records);
// Whether the text is to be read as CSV rather than JSON.
bool looksLikeCsv(std::string_view text);
// The entries and fields the CSV gives. Throws InputError for a CSV that is not ours, saying what
// was expected, or an entry, field or value that is not there or not allowed.
Records fromCsv(std::string_view text);

}  // namespace kvn::cli
