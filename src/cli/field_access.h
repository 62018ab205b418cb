// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the command line names units, entries and fields, and reads the values it is given. What
// each kind of entry lets the user change is the core's unit description (Unit::access).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "rules/units.h"

namespace kvn::cli {

// Bad input: an unknown name, a value the editor would refuse, a foreign file. The message names
// what is wrong and where.
class InputError : public Error {
 public:
  using Error::Error;
};

// `item` counts from 1 through the unit's list.
const UnitPart& partOf(const Unit& unit, int item);
int entryWords(const Unit& unit, int item);
// One per word of the item's entry: true for the words whose value no field shows as it stands
// (carried words, flag words, second copies). An export lists them by number so that nothing of
// the entry is lost.
std::vector<bool> rawWords(const Unit& unit, int item);
// True when packing the field writes `word`.
bool fieldWrites(const FieldRow& row, int word);

const Unit* unitByKey(std::string_view key);
std::optional<int> itemByNumber(const Unit& unit, int number);
// "capships 001 (Alder Picket)": how messages and differences name an entry.
std::string entryLabel(const Unit& unit, int item);
// "word 6"
std::string wordName(int word);

// Throws InputError: "<entry label> <what>: <problem>".
[[noreturn]] void refuse(const Unit& unit, int item, std::string_view what,
                         std::string_view problem);

// The text without the blanks and tabs around it.
std::string_view trimBlanks(std::string_view text);

// The field of that name in this item, or InputError naming what is wrong. A field's name is
// taken in any letter case, and so is its caption without '&' ("shield battery").
int fieldOf(const Unit& unit, int item, std::string_view name);
// The item with this list number ("7", "007", "101") or display name (any letter case).
int itemOf(const Unit& unit, std::string_view entry);

// A number as the editor's edits read it ("120", " 120", "$1F", "0x1f"); true, false, 1 or 0 for
// a flag. Refuses what the editor would refuse, and a text that is no number at all.
std::uint32_t parseValue(const Unit& unit, int item, int field, std::string_view text);
// Reads FIELD=VALUE into `fields`, blanks around either part left out; a field given twice, by
// any of its names, is refused.
void takeField(const Unit& unit, int item, std::string_view name, std::string_view value,
               std::vector<std::pair<int, std::uint32_t>>& fields);
// Any number from 0 to 4294967295, for the raw word `word`.
std::uint32_t parseWord(const Unit& unit, int item, int word, std::string_view text);

}  // namespace kvn::cli
