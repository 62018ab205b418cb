// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine rule files of GDATA, in the order in which every operation visits them.

#include <array>
#include <cstddef>
#include <string_view>

#include "base/enum_table.h"

namespace kvn {

enum class RuleFileId {
  CapShips,
  Fighters,
  Troops,
  SpecOps,
  MajorChars,
  MinorChars,
  ManFacilities,
  DefFacilities,
  ProFacilities,
};

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kRuleFileCount = 9;
static_assert(static_cast<std::size_t>(RuleFileId::ProFacilities) + 1 == kRuleFileCount);

// A rule file's shape: its name, how many entries it holds and how many words each has.
struct RuleFileShape {
  RuleFileId id;
  std::string_view name;
  int entries;
  int wordsPerEntry;

  constexpr std::size_t entrySize() const { return static_cast<std::size_t>(wordsPerEntry) * 4; }
  constexpr std::size_t imageSize() const { return kHeaderSize + entries * entrySize(); }
};

inline constexpr std::array<RuleFileShape, kRuleFileCount> kCatalogue{{
    {.id = RuleFileId::CapShips, .name = "capshpsd.dat", .entries = 30, .wordsPerEntry = 50},
    {.id = RuleFileId::Fighters, .name = "fightsd.dat", .entries = 8, .wordsPerEntry = 42},
    {.id = RuleFileId::Troops, .name = "troopsd.dat", .entries = 10, .wordsPerEntry = 17},
    {.id = RuleFileId::SpecOps, .name = "specfcsd.dat", .entries = 9, .wordsPerEntry = 29},
    {.id = RuleFileId::MajorChars, .name = "mjcharsd.dat", .entries = 6, .wordsPerEntry = 37},
    {.id = RuleFileId::MinorChars, .name = "mncharsd.dat", .entries = 54, .wordsPerEntry = 37},
    {.id = RuleFileId::ManFacilities, .name = "manfacsd.dat", .entries = 6, .wordsPerEntry = 14},
    {.id = RuleFileId::DefFacilities, .name = "deffacsd.dat", .entries = 6, .wordsPerEntry = 15},
    {.id = RuleFileId::ProFacilities, .name = "profacsd.dat", .entries = 2, .wordsPerEntry = 14},
}};
static_assert(linedUpWithEnum(kCatalogue, &RuleFileShape::id, kRuleFileCount));

constexpr const RuleFileShape& shapeOf(RuleFileId id) {
  return kCatalogue[static_cast<int>(id)];
}

}  // namespace kvn
