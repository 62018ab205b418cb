// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "rules/units.h"

namespace {

using kvn::unitOf;

// The fields a kind of entry may not change are named: a misspelt name would leave its field
// open to change without a word said. Every name must be a field with a word in that kind's
// layout, and every sealed entry one of its file's.
TEST(UnitsTest, ReadOnlyFieldsAndSealedEntriesExist) {
  for (auto id : kvn::allUnits()) {
    const auto& unit = unitOf(id);
    for (const auto& part : unit.parts) {
      SCOPED_TRACE(std::string(part.kind));
      for (auto name : part.readOnly) {
        const int f = kvn::fieldIndex(part.layout, name);
        ASSERT_GE(f, 0) << name;
        EXPECT_NE(part.layout[f].kind, kvn::FieldKind::NoWord) << name;
      }
      for (int entry : part.sealed) {
        EXPECT_GE(entry, 1);
        EXPECT_LE(entry, kvn::specOf(part.file).entries);
      }
    }
  }
}

// unitOf looks a unit up by its id's value: a row of the table out of the enum's order would hand
// one kind's window and commands another kind's files.
TEST(UnitsTest, EachUnitIsFoundByItsOwnId) {
  for (auto id : kvn::allUnits()) {
    EXPECT_EQ(unitOf(id).id, id) << unitOf(id).key;
  }
}

}  // namespace
