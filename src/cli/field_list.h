// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// korvane-rules fields: every view field a window shows, with the caption it shows, the range of
// its spinner, its word(s) and the kinds of entry that may change it. The same list goes into
// the manual page and the README.

#include <span>
#include <string>

#include "rules/units.h"

namespace kvn::cli {

enum class FieldListFormat { Text, Roff, Markdown };

std::string listFields(std::span<const Unit* const> units, FieldListFormat format);

}  // namespace kvn::cli
