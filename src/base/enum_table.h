// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tables indexed by an enum's value, checked where they are written: a row added, dropped or moved
// in the table or in the enum would otherwise hand every later lookup the wrong row.

#include <cstddef>
#include <functional>
#include <iterator>

namespace kvn {

// Whether `table` has one row for each of the enum's `count` values, row i the one whose key
// (`key` applied to the row) has the value i. For a static_assert beside the table.
template <class Table, class Key>
constexpr bool linedUpWithEnum(const Table& table, Key key, std::size_t count) {
  if (std::size(table) != count) return false;
  std::size_t i = 0;
  for (const auto& row : table) {
    if (static_cast<std::size_t>(std::invoke(key, row)) != i++) return false;
  }
  return true;
}

}  // namespace kvn
