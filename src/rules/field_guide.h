// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor's windows call each view field and the range their spinners step through:
// the command line lists fields by it and takes a caption as a field's name, and the windows'
// own tables are checked against it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/units.h"

namespace kvn {

struct FieldGuide {
  std::string_view field;
  // The edit's label or the box's caption with its accelerator mark, as the window shows it. A
  // plain edit beside another's label (a modifier, a cell of the armament grid) is called after
  // what stands beside it. Always a literal: the windows take its data() as a C string.
  std::string_view caption;
  int min = 0;  // the spinner's; a flag is 0 or 1
  int max = 1;
};

// One row per view field that a window of the unit shows, in the order of Unit::fields();
// carried fields have none.
std::span<const FieldGuide> fieldGuide(UnitId unit);
// The row of view field `field` (an index into Unit::fields()), or nothing for a carried one.
const FieldGuide* guideOf(const Unit& unit, int field);

// "Shield Battery": the caption without its accelerator mark.
std::string plainCaption(std::string_view caption);

// The view field called `name` in any letter case, or whose caption without '&' reads `name` in
// any letter case; -1 when none is.
int fieldByName(const Unit& unit, std::string_view name);

}  // namespace kvn
