// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "memory_data.h"
#include "store/entry_model.h"

namespace {

using kvn::RuleFileId;
using kvn::UnitId;

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> image) {
  return {image.begin(), image.end()};
}

std::uint32_t wordAt(std::span<const std::uint8_t> image, std::size_t offset) {
  return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
         std::uint32_t{image[offset + 3]} << 24;
}

// What a load and store of an untouched entry may change, per rule file, as the game's files
// define it: flags are normalised to 0/1, the gravity well pair becomes 4/100, and the fighters'
// second blaster word takes the first's value. Every other word must come back as it was.
struct Normalisation {
  UnitId unit;
  RuleFileId file;
  std::set<int> flags;
  std::map<int, int> copies;  // word <- word
};

const Normalisation kNormalisations[] = {
    {UnitId::CapShips, RuleFileId::CapShips, {6, 7}, {}},
    {UnitId::Fighters, RuleFileId::Fighters, {6, 7}, {{21, 36}}},
    {UnitId::Troops, RuleFileId::Troops, {6, 7}, {}},
    {UnitId::SpecOps, RuleFileId::SpecOps, {6, 7}, {}},
    {UnitId::Characters, RuleFileId::MajorChars, {6, 7, 29, 32, 33, 34, 35, 36}, {}},
    {UnitId::Characters, RuleFileId::MinorChars, {6, 7, 29, 32, 33, 34, 35, 36}, {}},
    {UnitId::Structures, RuleFileId::ManFacilities, {6, 7}, {}},
    {UnitId::Structures, RuleFileId::DefFacilities, {6, 7}, {}},
    {UnitId::Structures, RuleFileId::ProFacilities, {6, 7}, {}},
};

int firstItemOf(const kvn::Unit& unit, RuleFileId file) {
  int item = 1;
  for (const auto& part : unit.parts) {
    if (part.file == file) return item;
    item += kvn::shapeOf(part.file).entries;
  }
  ADD_FAILURE() << "file not in unit";
  return 1;
}

TEST(EntryModel, StoringAnUntouchedEntryChangesOnlyNormalisedWords) {
  for (const auto& n : kNormalisations) {
    for (unsigned seed : {1u, 2u, 3u}) {
      kvn::test::MemoryData mem;
      mem.randomise(seed);
      auto& file = mem.data.file(n.file);
      const auto& shape = file.shape();
      const auto before = copyOf(file.image());
      kvn::EntryModel model(mem.data, kvn::unitOf(n.unit));
      const int first = firstItemOf(model.unit(), n.file);
      for (int e = 1; e <= shape.entries; ++e) {
        model.LoadEntry(first + e - 1);
        model.StoreEntry(first + e - 1);
      }
      const auto after = file.image();
      ASSERT_TRUE(std::equal(after.begin(), after.begin() + 16, before.begin())) << shape.name;
      for (int e = 1; e <= shape.entries; ++e) {
        const std::size_t base = 16 + (e - 1) * shape.entrySize();
        for (int w = 0; w < shape.wordsPerEntry; ++w) {
          const auto was = wordAt(before, base + 4 * w);
          std::uint32_t expected = was;
          if (n.flags.contains(w)) expected = was != 0 ? 1 : 0;
          if (auto c = n.copies.find(w); c != n.copies.end()) {
            expected = wordAt(before, base + 4 * c->second);
          }
          if (n.file == RuleFileId::CapShips && (w == 41 || w == 42)) {
            const bool fitted = wordAt(before, base + 4 * 41) != 0;
            expected = fitted ? (w == 41 ? 4 : 100) : 0;
          }
          EXPECT_EQ(wordAt(after, base + 4 * w), expected)
              << shape.name << " entry " << e << " word " << w << " seed " << seed;
        }
      }
    }
  }
}

// Fields whose word lies where a reader would not guess it.
struct FieldWord {
  UnitId unit;
  int item;
  const char* field;
  RuleFileId file;
  int entry;
  std::vector<int> words;  // the words that take the new value
};

TEST(EntryModel, FieldsLandInTheirWords) {
  const FieldWord cases[] = {
      {UnitId::CapShips, 1, "Tracktor", RuleFileId::CapShips, 1, {39}},
      {UnitId::CapShips, 30, "FTLas", RuleFileId::CapShips, 30, {19}},
      {UnitId::CapShips, 2, "SLas", RuleFileId::CapShips, 2, {30}},
      {UnitId::Fighters, 8, "Blasters", RuleFileId::Fighters, 8, {36, 21}},
      {UnitId::Fighters, 1, "SquadronSize", RuleFileId::Fighters, 1, {33}},
      {UnitId::Troops, 10, "BombStr", RuleFileId::Troops, 10, {14}},
      {UnitId::Troops, 10, "Attack", RuleFileId::Troops, 10, {15}},
      {UnitId::Troops, 10, "Defense", RuleFileId::Troops, 10, {16}},
      {UnitId::SpecOps, 9, "EspMod", RuleFileId::SpecOps, 9, {15}},
      {UnitId::Characters, 6, "ForceStr", RuleFileId::MajorChars, 6, {30}},
      {UnitId::Characters, 7, "ForceProp", RuleFileId::MinorChars, 1, {28}},
      {UnitId::Characters, 32, "TroopRes", RuleFileId::MinorChars, 26, {18}},
      {UnitId::Characters, 60, "Diplo", RuleFileId::MinorChars, 54, {12}},
      {UnitId::Structures, 6, "Production", RuleFileId::ManFacilities, 6, {13}},
      {UnitId::Structures, 7, "Attack", RuleFileId::DefFacilities, 1, {13}},
      {UnitId::Structures, 12, "Defense", RuleFileId::DefFacilities, 6, {14}},
      {UnitId::Structures, 14, "Production", RuleFileId::ProFacilities, 2, {13}},
  };
  for (const auto& c : cases) {
    kvn::test::MemoryData mem;
    kvn::EntryModel model(mem.data, kvn::unitOf(c.unit));
    model.LoadEntry(c.item);
    model.setValue(model.field(c.field), 0xA1B2C3D4u);
    model.StoreEntry(c.item);
    const auto& file = mem.data.file(c.file);
    const std::size_t base = 16 + (c.entry - 1) * file.shape().entrySize();
    for (int w = 0; w < file.shape().wordsPerEntry; ++w) {
      const bool target = std::find(c.words.begin(), c.words.end(), w) != c.words.end();
      EXPECT_EQ(wordAt(file.image(), base + 4 * w), target ? 0xA1B2C3D4u : 0u)
          << c.field << " item " << c.item << " word " << w;
    }
  }
}

TEST(EntryModel, CommandFlagsKeepTheirFileOrder) {
  struct Flags {
    bool general, commander;
  };
  for (auto f : {Flags{true, false}, Flags{false, true}, Flags{true, true}, Flags{false, false}}) {
    kvn::test::MemoryData mem;
    kvn::EntryModel model(mem.data, kvn::unitOf(UnitId::Characters));
    model.LoadEntry(3);
    model.setValue(model.field("General"), f.general);
    model.setValue(model.field("Commander"), f.commander);
    model.StoreEntry(3);
    std::uint32_t words[37];
    mem.data.file(RuleFileId::MajorChars).readEntry(3, words);
    EXPECT_EQ(words[34], f.general ? 1u : 0u);
    EXPECT_EQ(words[33], f.commander ? 1u : 0u);
  }
}

TEST(EntryModel, StoringMarksOnlyTheFileWritten) {
  struct Case {
    UnitId unit;
    int item;
    RuleFileId file;
  };
  for (auto c : {Case{UnitId::Characters, 6, RuleFileId::MajorChars},
                 Case{UnitId::Characters, 7, RuleFileId::MinorChars},
                 Case{UnitId::Structures, 7, RuleFileId::DefFacilities},
                 Case{UnitId::Structures, 13, RuleFileId::ProFacilities}}) {
    kvn::test::MemoryData mem;
    mem.randomise(9);
    std::vector<std::vector<std::uint8_t>> before;
    for (const auto& shape : kvn::kCatalogue)
      before.push_back(copyOf(mem.data.file(shape.id).image()));
    kvn::EntryModel model(mem.data, kvn::unitOf(c.unit));
    model.LoadEntry(c.item);
    model.StoreEntry(c.item);
    for (const auto& shape : kvn::kCatalogue) {
      const auto& f = mem.data.file(shape.id);
      EXPECT_EQ(f.modified(), shape.id == c.file) << shape.name << " item " << c.item;
      if (shape.id != c.file) {
        EXPECT_TRUE(std::ranges::equal(f.image(), before[static_cast<int>(shape.id)]))
            << shape.name;
      }
    }
  }
}

TEST(EntryModel, ItemsMapOntoTheirFilesAndBytes) {
  struct Case {
    UnitId unit;
    int item;
    RuleFileId file;
    std::size_t first, last;  // byte range of the entry in its image
  };
  const Case cases[] = {
      {UnitId::Characters, 6, RuleFileId::MajorChars, 756, 903},
      {UnitId::Characters, 7, RuleFileId::MinorChars, 16, 163},
      {UnitId::Characters, 32, RuleFileId::MinorChars, 3716, 3863},
      {UnitId::Characters, 33, RuleFileId::MinorChars, 3864, 4011},
      {UnitId::Characters, 60, RuleFileId::MinorChars, 7860, 8007},
      {UnitId::Structures, 7, RuleFileId::DefFacilities, 16, 75},
      {UnitId::Structures, 12, RuleFileId::DefFacilities, 316, 375},
      {UnitId::Structures, 14, RuleFileId::ProFacilities, 72, 127},
      {UnitId::Fighters, 8, RuleFileId::Fighters, 1192, 1359},
      {UnitId::SpecOps, 9, RuleFileId::SpecOps, 944, 1059},
      {UnitId::Troops, 10, RuleFileId::Troops, 628, 695},
  };
  for (const auto& c : cases) {
    kvn::test::MemoryData mem;
    kvn::EntryModel model(mem.data, kvn::unitOf(c.unit));
    model.LoadEntry(c.item);
    // Every field set, so that every word with a field is written non-zero.
    for (std::size_t f = 0; f < model.view().size(); ++f) model.setValue(f, 1);
    model.StoreEntry(c.item);
    const auto image = mem.data.file(c.file).image();
    for (std::size_t b = 0; b < image.size(); b += 4) {
      if (wordAt(image, b) != 0) {
        EXPECT_GE(b, c.first) << "item " << c.item;
        EXPECT_LE(b + 3, c.last) << "item " << c.item;
      }
    }
    EXPECT_NE(wordAt(image, c.first + 4 * 6), 0u) << "Rebel flag of item " << c.item;
  }
}

TEST(EntryModel, ShortEntriesKeepTheRestOfTheWorkingCopy) {
  kvn::test::MemoryData mem;
  mem.randomise(4);
  kvn::EntryModel model(mem.data, kvn::unitOf(UnitId::Structures));
  model.LoadEntry(7);
  const auto word14 = model.working()[14];
  model.LoadEntry(1);
  EXPECT_EQ(model.working()[14], word14);
  EXPECT_EQ(model.value(model.field("Attack")), 0u);
  EXPECT_EQ(model.value(model.field("Defense")), 0u);
  const auto before = copyOf(mem.data.file(RuleFileId::ManFacilities).image());
  model.StoreEntry(1);
  // Entry 1 is 56 bytes at 16..71: the defense entry's word 14 must not spill into entry 2.
  const auto after = mem.data.file(RuleFileId::ManFacilities).image();
  EXPECT_TRUE(std::equal(after.begin() + 72, after.end(), before.begin() + 72));
}

TEST(EntryModel, ItemsOutsideTheList) {
  kvn::test::MemoryData mem;
  mem.randomise(5);
  // A list over one file treats a bad number as a range error...
  kvn::EntryModel ships(mem.data, kvn::unitOf(UnitId::CapShips));
  EXPECT_THROW(ships.LoadEntry(31), kvn::RangeError);
  EXPECT_THROW(ships.StoreEntry(0), kvn::RangeError);
  // ...a list over several files ignores it.
  kvn::EntryModel chars(mem.data, kvn::unitOf(UnitId::Characters));
  chars.LoadEntry(5);
  const std::vector<std::uint32_t> view(chars.view().begin(), chars.view().end());
  chars.LoadEntry(61);
  chars.StoreEntry(0);
  EXPECT_TRUE(std::ranges::equal(chars.view(), view));
  EXPECT_FALSE(mem.data.anyModified());
}

TEST(Units, ListTexts) {
  const auto& chars = kvn::unitOf(UnitId::Characters);
  EXPECT_EQ(chars.itemCount(), 60);
  EXPECT_EQ(chars.listText(1).substr(0, 5), "101: ");
  EXPECT_EQ(chars.listText(5).substr(0, 5), "201: ");
  EXPECT_EQ(chars.listText(7).substr(0, 5), "301: ");
  EXPECT_EQ(chars.listText(33).substr(0, 5), "401: ");
  EXPECT_EQ(chars.listText(60).substr(0, 5), "428: ");
  const auto& facilities = kvn::unitOf(UnitId::Structures);
  EXPECT_EQ(facilities.listText(14).substr(0, 5), "302: ");
  const auto& specops = kvn::unitOf(UnitId::SpecOps);
  EXPECT_EQ(specops.listText(9).substr(0, 6), "009: <");
  for (auto id : kvn::allUnits()) {
    const auto& u = kvn::unitOf(id);
    EXPECT_EQ(static_cast<int>(u.names.size()), u.itemCount()) << u.key;
    // Every file of a unit names the same view fields in the same order.
    for (const auto& part : u.parts) {
      ASSERT_EQ(part.layout.size(), u.fields().size()) << u.key;
      for (std::size_t i = 0; i < part.layout.size(); ++i) {
        EXPECT_EQ(part.layout[i].name, u.fields()[i].name) << u.key;
      }
    }
  }
}

}  // namespace
