#pragma once
// The six kinds of unit the editor offers, each a list of items over one to three rule files.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.h"
#include "data/entry_layout.h"

namespace kvn {

enum class UnitId { CapShips, Fighters, Troops, SpecOps, Characters, Structures };

// One rule file's run of items in a unit's list. `kind` tells the items of the different files
// apart (major and minor characters; manufacturing, defense and production facilities).
struct UnitPart {
  RuleFileId file;
  EntryLayout layout;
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
};

const Unit& unitOf(UnitId id);
std::span<const UnitId> allUnits();

}  // namespace kvn
