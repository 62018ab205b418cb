// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One editor's working copy and view fields over its unit's file images.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rules/units.h"
#include "store/rule_data_set.h"

namespace kvn {

class EntryModel {
 public:
  EntryModel(RuleDataSet& data, const Unit& unit);

  const Unit& unit() const { return unit_; }
  RuleDataSet& data() { return data_; }

  // Entry `item` -> working copy -> view fields. An item outside the list changes nothing; in a
  // list over a single file it is a range error.
  void LoadEntry(int item);
  // View fields -> working copy -> entry `item`; marks its rule file modified.
  void StoreEntry(int item);

  std::span<const std::uint32_t> working() const { return working_; }
  std::span<const std::uint32_t> view() const { return view_; }
  std::uint32_t value(int field) const { return view_.at(field); }
  void setValue(int field, std::uint32_t v) { view_.at(field) = v; }
  // Index of the view field `name`; throws when the unit has none of that name.
  int field(std::string_view name) const;

 private:
  std::optional<ItemLocation> locate(int item) const;

  RuleDataSet& data_;
  const Unit& unit_;
  std::vector<std::uint32_t> working_;
  std::vector<std::uint32_t> view_;
};

}  // namespace kvn
