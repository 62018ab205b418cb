// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNcapship.h"

#include <array>
#include <iterator>
#include <string>

namespace kvn::ui {

namespace {

// The armament grid: four arcs by three weapons, arc-major as the words lie in the file. Its
// edits are 37 pixels wide, not 33, so that five digits (the spinner reaches 10000) show whole;
// the columns stand closer together, the first one past the group's caption, to keep the grid
// within its group.
constexpr int kWeaponColumn[] = {61, 110, 159};
constexpr int kWeaponEditWidth = 37;

std::vector<ControlRow> weaponGrid() {
  constexpr const char* arcs[] = {"F", "A", "P", "S"};
  constexpr const char* weapons[] = {"TLas", "Ion", "Las"};
  // A control of the grid shows the field of its own name ("FTLas"). The table keeps a field's
  // name as a pointer, so the names live as long as the program.
  static const auto names = [&] {
    std::array<std::string, std::size(arcs) * std::size(weapons)> all;
    for (std::size_t a = 0; a < std::size(arcs); ++a) {
      for (std::size_t w = 0; w < std::size(weapons); ++w) {
        all[std::size(weapons) * a + w] = std::string(arcs[a]) + weapons[w];
      }
    }
    return all;
  }();
  std::vector<ControlRow> rows;
  for (int a = 0; a < 4; ++a) {
    for (int w = 0; w < 3; ++w) {
      const auto& name = names[3 * a + w];
      rows.push_back(plain(name, "Armament", at(kWeaponColumn[w], 24 + 24 * a),
                           width(kWeaponEditWidth), range(0, 10000), name.c_str())
                         .typedUpTo(4));
    }
  }
  return rows;
}

EditorTable makeTable() {
  EditorTable s{
      .unit = UnitId::CapShips,
      .formName = "CapShipWindow",
      .caption = "Capital Ship Editor",
      .client = {564, 438},
      .place = {230, 100},
      .picture = 8,
      .listName = "CapShipList",
      .statusName = "CapShipStatus",
      .saveTop = 336,
      .groups = {kBasicsGroup, kOwnershipGroup,
                 group("Systems", "Systems", at(152, 176), size(193, 89)),
                 group("Engines", "Engines", at(152, 264), size(193, 97)),
                 group("Hangar", "Hangar and Cargo bays", at(152, 360), size(193, 73)),
                 group("Armament", "Armament", at(352, 24), size(209, 185)),
                 group("Defences", "Defences", at(352, 208), size(209, 121))},
      .labels = {label("TLas", "T-Lasers", "Armament", at(kWeaponColumn[0], 8)),
                 label("Ions", "Ion Guns", "Armament", at(kWeaponColumn[1], 8)),
                 label("Lasers", "Lasers", "Armament", at(kWeaponColumn[2], 8)),
                 label("Fore", "Fore", "Armament", at(8, 24)),
                 label("Aft", "Aft", "Armament", at(8, 48)),
                 label("Port", "Port", "Armament", at(8, 72)),
                 label("Starboard", "Starboard", "Armament", at(8, 96))},
      .controls =
          {
              costRow("Ship &Cost"),
              maintenanceRow(),
              aiValueRow("AIValue"),
              rebelBox(),
              imperialBox(),
              labelled("Sensors", "Se&nsors", "Systems", at(80, 16), range(0, 100), "Sensors"),
              labelled("Tracktor", "Trac&ktor Beam", "Systems", at(80, 40), range(0, 100),
                       "Tracktor"),
              box("GravWellBox", "Gravity Well projectors", "Systems", at(16, 64), "GravWell")
                  .wide(169),
              labelled("SLE", "S&ub-Light", "Engines", at(80, 16), range(1, 32000), "SLE"),
              labelled("Maneur", "Maneurability", "Engines", at(80, 40), range(1, 100), "Maneur"),
              labelled("Hyper", "H&yperdrives", "Engines", at(80, 64), range(1, 32000), "Hyper"),
              labelled("Fighters", "&Fighters", "Hangar", at(80, 16), range(0, 250),
                       "FighterCapacity"),
              labelled("Troops", "Tr&oops", "Hangar", at(80, 40), range(0, 250).startingAt(1),
                       "TroopCapacity"),
              labelled("MaxShield", "Shield &Battery", "Defences", at(96, 16), range(0, 32000),
                       "MaxShield"),
              labelled("Recharge", "Shield &Generators", "Defences", at(96, 40), range(1, 100),
                       "Recharge"),
              labelled("Hull", "&Hull Strength", "Defences", at(96, 64), range(0, 32000), "Hull"),
              labelled("DamCon", "&Damage Control", "Defences", at(96, 88), range(1, 100),
                       "DamCon"),
          },
      .restore = RestoreMode::FromDisk,
      .hasCreateStep = true};
  for (auto& row : weaponGrid()) s.controls.push_back(row);
  s.controls.push_back(
      labelled("WepRech", "&Weapon Recharge", "Armament", at(96, 128), range(1, 32000), "WepRech"));
  s.controls.push_back(
      labelled("BombMod", "Bo&mbardment", "Armament", at(96, 152), range(1, 100), "BombMod"));
  return s;
}

}  // namespace

const EditorTable& capShipTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
