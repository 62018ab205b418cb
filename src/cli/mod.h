// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mods: the fields and words that differ between an installation and a base, in a file of their
// own that another installation can take:
//
//   {"format": "korvane-rules mod", "version": 1, "name": "Dearer fighters", "changes": [
//     {"unit": "fighters", "number": 1, "name": "Wren Dart", "field": "Cost", "from": 100,
//      "to": 120},
//     {"unit": "capships", "number": 1, "name": "Alder Picket", "field": "Rebel", "from": true,
//      "to": false, "fromWords": {"6": 2}},
//     {"unit": "troops", "number": 4, "name": "Slate Guard", "word": 3, "from": 0, "to": 7}]}
//
// A change names a field, or a word that no field of the entry writes. "fromWords" and "toWords"
// hold the words a field was written with where they are not what the editor writes for that
// value (a flag stored as 2, a copy that differs from its field), so that a revert gives back
// the very bytes. "name" of a change is for the reader and, when given, must match.
//
// Applying a change: where the entry holds `from` it is written `to`, where it holds `to` already
// nothing happens, and anything else is a conflict. Only the words of the field (or the word) a
// change names are written: a store of the whole entry would also rewrite its other flag words.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/records.h"
#include "store/rule_data_set.h"

namespace kvn::cli {

using WordValues = std::vector<std::pair<int, std::uint32_t>>;

struct ModChange {
  const Unit* unit = nullptr;
  int item = 0;
  int field = -1;  // an index into unit->fields(), or -1 when the change names a word
  int word = -1;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  WordValues fromWords = {};
  WordValues toWords = {};

  // "fighters 001 (Wren Dart) Cost"
  std::string label() const;
  // A value as the export shows it: true or false for a flag.
  std::string show(std::uint32_t value) const;
  // The same field or word of the same entry.
  bool sameTarget(const ModChange& other) const;
};

struct Mod {
  std::string name;
  std::vector<ModChange> changes;
};

// Every field and every word of no field that differs between `base` and `now`, for the entries,
// fields and words that both name.
Mod makeMod(const Records& base, const Records& now, std::string name);
// The changes undone: `to` becomes `from`.
Mod reversed(const Mod& mod);
// The entries, fields and words the mod names, holding its `to` values: what an installation
// that has the mod applied holds there.
Records appliedRecords(const Mod& mod);

std::string modToJson(const Mod& mod);
// Throws InputError for text that is no mod, or a change the entry cannot take.
Mod modFromJson(std::string_view text);
// Whether the text says it is a mod, so that it is read as one and not as an export.
bool looksLikeMod(std::string_view text);

// A mod's changes brought to one installation.
struct ModPlan {
  struct Write {
    const ModChange* change;
    std::uint32_t installed;       // the installation's value before
    std::vector<int> alsoWritten;  // the other words the field's write changes
  };
  struct Conflict {
    const ModChange* change;
    std::uint32_t installed;
  };
  std::vector<Write> writes;
  std::vector<Conflict> conflicts;
  int already = 0;  // changes the installation holds already
};

// Writes the changes into the images: every change whose entry holds `from`, and with `force`
// also those in conflict. Throws InputError at the first change the windows would not allow; the
// images may then hold part of the mod and must not be saved.
ModPlan applyMod(RuleDataSet& data, const Mod& mod, bool force);

}  // namespace kvn::cli
