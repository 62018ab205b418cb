// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tables as the command line prints them: columns aligned with two blanks between them, the last
// column left ragged.

#include <string>
#include <vector>

namespace kvn::cli {

using TextRow = std::vector<std::string>;

// The rows, the first being the header, each ending in a newline. Every row has as many cells as
// the header.
std::string alignedTable(const std::vector<TextRow>& rows);

}  // namespace kvn::cli
