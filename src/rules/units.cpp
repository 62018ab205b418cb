// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/units.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>

#include "base/enum_table.h"
#include "base/errors.h"

namespace kvn {

namespace {

using namespace std::string_view_literals;

constexpr std::array kCapShipNames{
    "Alder Picket"sv,           "Birchmoor Escort"sv,         "Cinderfell Corvette"sv,
    "Dovecote Frigate"sv,       "Eskerby Frigate"sv,          "Farrowdale Cruiser"sv,
    "Gorsemoor Cruiser"sv,      "Hollins Carrier"sv,          "Ivybridge Tender"sv,
    "Juniper Lancer"sv,         "Kestle Monitor"sv,           "Larchfield Hauler"sv,
    "Millbrook Gunship"sv,      "Nettlecombe Destroyer"sv,    "Oakhurst Line Ship"sv,
    "Pebblestone Cutter"sv,     "Quarrybank Tug"sv,           "Rushmere Transport"sv,
    "Saltmarsh Raider"sv,       "Thistledown Scout"sv,        "Upwell Bastion"sv,
    "Vetchley Sentinel"sv,      "Wrenfield Battleship"sv,     "Yarrowby Dreadnought"sv,
    "Ambergate Warden"sv,       "Brackenridge Interdictor"sv, "Coldharbour Lander"sv,
    "Dunstall Heavy Cruiser"sv, "Elmstead Star Tender"sv,     "Fernhill Flagship"sv,
};

constexpr std::array kFighterNames{
    "Swift Dart"sv, "Kite Interceptor"sv, "Heron Bomber"sv,        "Lark Scout"sv,
    "Falconet"sv,   "Kestrel Striker"sv,  "Gannet Torpedo Boat"sv, "Plover Patrol Craft"sv,
};

constexpr std::array kTroopNames{
    "1st Highland Guard"sv,   "2nd Coastal Rifles"sv,   "3rd Frontier Pioneers"sv,
    "4th Garrison Watch"sv,   "5th Mountain Rangers"sv, "6th Harbour Marines"sv,
    "7th Plains Dragoons"sv,  "8th Vale Grenadiers"sv,  "9th Border Sentries"sv,
    "10th Reserve Lancers"sv,
};

// The ninth entry is shown read-only; its angle brackets tell the user so.
constexpr std::array kSpecOpsNames{
    "Pathfinder Team"sv,    "Courier Cell"sv,     "Survey Corps"sv,
    "Liaison Bureau"sv,     "Recon Detachment"sv, "Saboteur Crew"sv,
    "Counter-Intel Unit"sv, "Envoy Circle"sv,     "<Sealed Archive Team>"sv,
};

constexpr std::array kCharacterNames{
    // Major characters.
    "Anselm Varro"sv,
    "Brenna Castell"sv,
    "Orrin Adley"sv,
    "Delphine Marsh"sv,
    "Edric Holloway"sv,
    "Fenna Rowe"sv,
    // Minor characters.
    "Ada Brightwater"sv,
    "Bram Coldwell"sv,
    "Cato Dunmore"sv,
    "Dara Elsworth"sv,
    "Emmet Fairley"sv,
    "Flora Greaves"sv,
    "Gideon Hatch"sv,
    "Hester Ingram"sv,
    "Ivo Jarrow"sv,
    "Jessa Kettering"sv,
    "Kit Lowry"sv,
    "Linus Mayhew"sv,
    "Maren Norcott"sv,
    "Nils Ormsby"sv,
    "Odile Penrose"sv,
    "Piers Quarrell"sv,
    "Quinn Radley"sv,
    "Rhea Stanmore"sv,
    "Silas Thorne"sv,
    "Tamsin Ullard"sv,
    "Ulric Vane"sv,
    "Vera Whitlock"sv,
    "Wendel Yardley"sv,
    "Xenia Ashcombe"sv,
    "Yves Barrow"sv,
    "Zora Cresswell"sv,
    "Alban Drury"sv,
    "Beatrix Eyre"sv,
    "Cyril Fenwick"sv,
    "Dulcie Garland"sv,
    "Evander Hale"sv,
    "Freya Inchley"sv,
    "Godric Jessop"sv,
    "Honor Kemble"sv,
    "Isidore Lathom"sv,
    "Juno Merrick"sv,
    "Kasimir Nolan"sv,
    "Lavinia Oakes"sv,
    "Magnus Pryce"sv,
    "Nerys Quayle"sv,
    "Osric Rendell"sv,
    "Petra Sallow"sv,
    "Rufus Tilney"sv,
    "Selina Upton"sv,
    "Tobias Verity"sv,
    "Una Westcott"sv,
    "Valentin Yeo"sv,
    "Willa Ashdown"sv,
    "Ambrose Bellamy"sv,
    "Briony Catesby"sv,
    "Crispin Dale"sv,
    "Delia Everard"sv,
    "Ewan Fairfax"sv,
    "Greer Holcombe"sv,
};

constexpr std::array kFacilityNames{
    "Orbital Slipway"sv, "Drill Grounds"sv,      "Foundry Works"sv,    "Deep Slipway"sv,
    "Assembly Hall"sv,   "Design Forge"sv,       "Flak Battery"sv,     "Shield Array"sv,
    "Bastion Ring"sv,    "Heavy Flak Battery"sv, "Planetary Screen"sv, "Ward Tower"sv,
    "Ore Quarry"sv,      "Refinery"sv,
};

// Cost, maintenance, health and ownership of a character are the game's to set, not the user's;
// each kind also has flags that mean nothing for the other.
std::vector<std::string_view> characterReadOnly(std::initializer_list<std::string_view> kindOnly) {
  std::vector<std::string_view> fields{"Cost"sv,  "Maintenance"sv, "Health"sv,
                                       "HPMod"sv, "Rebel"sv,       "Imperial"sv};
  fields.insert(fields.end(), kindOnly);
  return fields;
}

const std::array<Unit, kUnitCount>& units() {
  static const std::array<Unit, kUnitCount> all{{
      {.id = UnitId::CapShips,
       .key = "capships",
       .parts = {{.file = RuleFileId::CapShips, .layout = kCapShipLayout, .kind = "capital ship"}},
       .numbering = {{.first = 1, .count = 30}},
       .names = kCapShipNames},
      {.id = UnitId::Fighters,
       .key = "fighters",
       .parts = {{.file = RuleFileId::Fighters, .layout = kFighterLayout, .kind = "fighter"}},
       .numbering = {{.first = 1, .count = 8}},
       .names = kFighterNames},
      {.id = UnitId::Troops,
       .key = "troops",
       .parts = {{.file = RuleFileId::Troops, .layout = kTroopLayout, .kind = "troop regiment"}},
       .numbering = {{.first = 1, .count = 10}},
       .names = kTroopNames},
      // The ninth special force can be looked at but not changed.
      {.id = UnitId::SpecOps,
       .key = "specops",
       .parts = {{.file = RuleFileId::SpecOps,
                  .layout = kSpecOpsLayout,
                  .kind = "special force",
                  .sealed = {9}}},
       .numbering = {{.first = 1, .count = 9}},
       .names = kSpecOpsNames},
      {.id = UnitId::Characters,
       .key = "characters",
       .parts = {{.file = RuleFileId::MajorChars,
                  .layout = kCharacterLayout,
                  .kind = "major character",
                  .readOnly = characterReadOnly({"ForceProp"sv, "JediStart"sv, "StartValue"sv})},
                 {.file = RuleFileId::MinorChars,
                  .layout = kCharacterLayout,
                  .kind = "minor character",
                  .readOnly = characterReadOnly({"Sensei"sv})}},
       .numbering = {{.first = 101, .count = 4},
                     {.first = 201, .count = 2},
                     {.first = 301, .count = 26},
                     {.first = 401, .count = 28}},
       .names = kCharacterNames},
      // A production facility keeps a maintenance word that nothing lets the user change.
      {.id = UnitId::Structures,
       .key = "structures",
       .parts = {{.file = RuleFileId::ManFacilities,
                  .layout = kManufacturingLayout,
                  .kind = "manufacturing facility"},
                 {.file = RuleFileId::DefFacilities,
                  .layout = kDefenseLayout,
                  .kind = "defense facility"},
                 {.file = RuleFileId::ProFacilities,
                  .layout = kManufacturingLayout,
                  .kind = "production facility",
                  .readOnly = {"Maintenance"sv}}},
       .numbering = {{.first = 101, .count = 6},
                     {.first = 201, .count = 6},
                     {.first = 301, .count = 2}},
       .names = kFacilityNames},
  }};
  return all;
}

// View fields that only carry words through the editor; no window shows them.
constexpr std::array kCarried{"Word0"sv, "Word10"sv, "Word11"sv};

template <class Range, class T>
bool contains(const Range& range, const T& value) {
  return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

constexpr std::array kUnitIds{UnitId::CapShips, UnitId::Fighters,   UnitId::Troops,
                              UnitId::SpecOps,  UnitId::Characters, UnitId::Structures};
static_assert(linedUpWithEnum(kUnitIds, std::identity{}, kUnitCount));

}  // namespace

int Unit::itemCount() const {
  int n = 0;
  for (const auto& p : parts) n += shapeOf(p.file).entries;
  return n;
}

std::optional<ItemLocation> Unit::locate(int item) const {
  if (item < 1) return std::nullopt;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int entries = shapeOf(parts[i].file).entries;
    if (item <= entries) return ItemLocation{static_cast<int>(i), item};
    item -= entries;
  }
  return std::nullopt;
}

int Unit::listNumber(int item) const {
  for (const auto& run : numbering) {
    if (item >= 1 && item <= run.count) return run.first + item - 1;
    item -= run.count;
  }
  throw RangeError();
}

std::string Unit::listText(int item) const {
  if (item < 1 || item > static_cast<int>(names.size())) throw RangeError();
  return listNumberText(listNumber(item)) + ": " + std::string(names[item - 1]);
}

int Unit::workingWords() const {
  int words = 0;
  for (const auto& p : parts) words = std::max(words, shapeOf(p.file).wordsPerEntry);
  return words;
}

Access Unit::access(int item, int field) const {
  const auto at = locate(item);
  if (!at) throw RangeError();
  const auto& part = parts[at->part];
  const auto& row = part.layout[field];
  if (row.kind == FieldKind::NoWord || contains(kCarried, row.name)) return Access::None;
  if (contains(part.sealed, at->entry) || contains(part.readOnly, row.name)) {
    return Access::ReadOnly;
  }
  return Access::Edit;
}

bool Unit::editableAnywhere(int field) const {
  for (int item = 1; item <= itemCount(); ++item) {
    if (access(item, field) == Access::Edit) return true;
  }
  return false;
}

bool Unit::sealed(int item) const {
  const auto at = locate(item);
  if (!at) throw RangeError();
  return contains(parts[at->part].sealed, at->entry);
}

bool Unit::zeroGuarded(int field) const {
  const auto name = fields()[field].name;
  return name == "Cost" || name == "Maintenance";
}

std::string listNumberText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

const Unit& unitOf(UnitId id) {
  return units()[static_cast<int>(id)];
}

std::span<const UnitId> allUnits() {
  return kUnitIds;
}

}  // namespace kvn
