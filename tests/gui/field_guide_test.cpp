// SPDX-License-Identifier: GPL-3.0-or-later
// The field guide that korvane-rules lists and takes captions from says what the windows show:
// the windows build their rows from it, and a row written with a caption or range of its own
// would make the list wrong, so every control of a field has the guide's caption and spinner
// range, and every field the guide lists has a control.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/editors/KVNcapship.h"
#include "gui/editors/KVNchars.h"
#include "gui/editors/KVNfacility.h"
#include "gui/editors/KVNfighters.h"
#include "gui/editors/KVNspecops.h"
#include "gui/editors/KVNtroops.h"
#include "rules/field_guide.h"

namespace kvn::test {

namespace {

using ui::ControlType;
using ui::EditorTable;

TEST(FieldGuide, SaysWhatEveryWindowShows) {
  const EditorTable* tables[] = {&ui::capShipTable(), &ui::fighterTable(), &ui::trooperTable(),
                                 &ui::specOpsTable(), &ui::charTable(),    &ui::facilityTable()};
  for (const EditorTable* table : tables) {
    const Unit& unit = unitOf(table->unit);
    SCOPED_TRACE(std::string(unit.key));
    std::set<std::string_view> shown;
    for (const auto& row : table->controls) {
      if (!row.field) continue;
      SCOPED_TRACE(row.name);
      shown.insert(row.field);
      const FieldGuide* guide = guideOf(unit, fieldIndex(unit.fields(), row.field));
      ASSERT_NE(guide, nullptr);
      if (row.caption) {
        EXPECT_EQ(guide->caption, row.caption);
      }
      if (row.type == ControlType::Box) continue;
      EXPECT_EQ(guide->min, row.min);
      EXPECT_EQ(guide->max, row.max);
    }
    for (const FieldGuide& guide : fieldGuide(unit.id)) {
      EXPECT_TRUE(shown.contains(guide.field)) << "no control shows " << guide.field;
    }
  }
}

}  // namespace

}  // namespace kvn::test
