// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Entries as the editor shows them: the typed view fields of each entry and, by number, the words
// whose value no field shows as it stands. Exports are written from records, imports and `set`
// are read into them, and `diff` compares two sets of them.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "rules/units.h"
#include "store/rule_data_set.h"

namespace kvn::cli {

struct EntryRecord {
  int item = 0;
  std::vector<std::pair<int, std::uint32_t>> fields;  // index into unit.fields(); flags 0 or 1
  std::vector<std::pair<int, std::uint32_t>> words;   // word number and its raw value
};

struct UnitRecord {
  const Unit* unit = nullptr;
  std::vector<EntryRecord> entries;
};

using Records = std::vector<UnitRecord>;

// The records of one unit, or of one item (nothing for a null `records`); null when not there.
const UnitRecord* recordOf(const Records& records, const Unit& unit);
const EntryRecord* recordOf(const UnitRecord* records, int item);

// Every entry of the units, loaded as the editor's windows load them.
Records snapshot(RuleDataSet& data, std::span<const UnitId> units);

// Brings the records into the file images as the editor would, and returns how many entries
// changed. An entry stands as it is unless a field differs from it; then the editor's store
// packs it (flags become 1 or 0, the fighters' blasters are copied to word 21), after which the
// record's words are written as they stand, except those that a changed field writes. A record
// of an unchanged export therefore changes nothing, and the words of an earlier export restore
// an entry exactly. Throws InputError at the first change the windows would not allow; the
// images may then hold part of the records and must not be saved.
int apply(RuleDataSet& data, const Records& records);

// The windows' rules, checked on what an entry became: read-only fields and entries keep their
// values, Cost and Maintenance do not become 0. A flag word that changes while its field keeps
// its value (2 becoming 1 in a store) is the editor's own doing and passes. Throws InputError
// naming the first rule broken.
void checkChange(const Unit& unit, int item, const std::vector<std::uint32_t>& before,
                 const std::vector<std::uint32_t>& after);

// The entries, fields and words of `full` that `names` names: what a partial export or a mod
// can be compared with.
Records restrictedTo(const Records& full, const Records& names);

// One line per difference: "<entry> <field>: <a> -> <b>", "<entry>: only in B".
std::vector<std::string> differences(const Records& a, const Records& b);

}  // namespace kvn::cli
