// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/ascii_case.h"
#include "rules/field_guide.h"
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
        EXPECT_LE(entry, kvn::shapeOf(part.file).entries);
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

// A field is named by its name or its caption, in any letter case: one text naming two fields
// would change the wrong one. Every guide row is a field of the unit, listed once.
TEST(UnitsTest, NoNameOrCaptionNamesTwoFields) {
  for (auto id : kvn::allUnits()) {
    const auto& unit = unitOf(id);
    SCOPED_TRACE(std::string(unit.key));
    std::set<std::string> names;
    for (const auto& row : unit.fields()) {
      std::string name(row.name);
      for (char& c : name) c = kvn::asciiLower(c);
      EXPECT_TRUE(names.insert(name).second) << row.name;
    }
    std::set<std::string_view> guided;
    for (const auto& guide : kvn::fieldGuide(id)) {
      EXPECT_GE(kvn::fieldIndex(unit.fields(), guide.field), 0) << guide.field;
      EXPECT_TRUE(guided.insert(guide.field).second) << guide.field;
      std::string caption = kvn::plainCaption(guide.caption);
      for (char& c : caption) c = kvn::asciiLower(c);
      if (kvn::equalIgnoringAsciiCase(caption, guide.field)) continue;
      EXPECT_TRUE(names.insert(caption).second) << guide.caption;
    }
  }
}

}  // namespace
