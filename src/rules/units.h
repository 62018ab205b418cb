// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six kinds of unit the editor offers, each a list of items over one to three rule files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/catalogue.h"
#include "rules/entry_layout.h"

namespace kvn {

enum class UnitId { CapShips, Fighters, Troops, SpecOps, Characters, Structures };
inline constexpr std::size_t kUnitCount = 6;
static_assert(static_cast<std::size_t>(UnitId::Structures) + 1 == kUnitCount);

// How a kind of entry lets the user treat one of its view fields.
enum class Access : std::uint8_t {
  None,      // the kind has no word for the field, or no window shows it
  ReadOnly,  // shown, never changed
  Edit,
};

// One rule file's run of items in a unit's list: one kind of entry (a major or a minor character;
// a manufacturing, defense or production facility). What it shows and what it lets change is
// said here once; the editor windows enable their controls by it and the command line checks
// changes against it.
struct UnitPart {
  RuleFileId file;
  EntryLayout layout;
  std::string_view kind;  // what an entry of this part is called: "major character"
  // View fields with a word that are shown but never changed.
  std::vector<std::string_view> readOnly = {};
  // Entries (counted from 1 in this part's file) shown whole, of which not one word may change.
  std::vector<int> sealed = {};
};

// List numbers come in runs; the character list numbers its majors 101-104 and 201-202.
struct NumberRun {
  int first;
  int count;
};

struct ItemLocation {
  int part;   // index into Unit::parts, which is also the item's kind
  int entry;  // 1-based entry within that part's file
};

struct Unit {
  UnitId id;
  std::string_view key;  // stable name for tools and exports
  std::vector<UnitPart> parts;
  std::vector<NumberRun> numbering;
  std::span<const std::string_view> names;

  int itemCount() const;
  std::optional<ItemLocation> locate(int item) const;
  int listNumber(int item) const;
  // "001: Name"
  std::string listText(int item) const;
  // The working copy holds the largest entry of the unit's files.
  int workingWords() const;
  // The view field names, shared by every part.
  EntryLayout fields() const { return parts.front().layout; }

  // How item `item` treats view field `field` (an index into fields()).
  Access access(int item, int field) const;
  // Whether some item lets the user change `field`.
  bool editableAnywhere(int field) const;
  // Whether not one word of item `item` may change.
  bool sealed(int item) const;
  // Cost and Maintenance never become 0 where they can be changed.
  bool zeroGuarded(int field) const;
};

// A list number as the lists and messages write it, three digits at least: "007".
std::string listNumberText(int number);

const Unit& unitOf(UnitId id);
std::span<const UnitId> allUnits();

}  // namespace kvn
