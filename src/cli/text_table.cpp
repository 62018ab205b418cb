// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/text_table.h"

#include <algorithm>

namespace kvn::cli {

// Finds the widest cell of each column but the last, then pads to those widths in a second pass.
std::string alignedTable(const std::vector<TextRow>& rows) {
  // At least one row must be given, since front() needs it.
  std::vector<std::size_t> width(rows.front().size());
  for (const auto& row : rows) {
    for (std::size_t c = 0; c + 1 < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c + 1 < row.size(); ++c) {
      // In a column 5 wide, a 3-byte cell gets 5 - 3 + 2 = 4 blanks.
      out += row[c] + std::string(width[c] - row[c].size() + 2, ' ');
    }
    out += row.back() + "\n";
  }
  return out;
}

}  // namespace kvn::cli
