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
// within its group. Each column's caption stands centred over its edit and spinner, which keeps
// "T-Lasers" clear of the group's caption "Armament" on the line above it.
constexpr int kWeaponColumn[] = {61, 110, 159};
constexpr int kWeaponEditWidth = 37;
constexpr int kWeaponColumnWidth = kWeaponEditWidth + 12;  // with its spinner

const GuidedRows kRows(UnitId::CapShips);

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
      rows.push_back(kRows
                         .plain(name, "Armament", at(kWeaponColumn[w], 24 + 24 * a),
                                width(kWeaponEditWidth), name.c_str())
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
      .listSpoken = "Capital ships",
      .statusName = "CapShipStatus",
      .saveTop = 336,
      .groups = {kBasicsGroup, kOwnershipGroup,
                 group("Systems", "Systems", at(152, 176), size(193, 89)),
                 group("Engines", "Engines", at(152, 264), size(193, 97)),
                 group("Hangar", "Hangar and Cargo bays", at(152, 360), size(193, 73)),
                 group("Armament", "Armament", at(352, 24), size(209, 185)),
                 group("Defences", "Defences", at(352, 208), size(209, 121))},
      .labels = {label("TLas", "T-Lasers", "Armament", at(kWeaponColumn[0], 8))
                     .centredOver(kWeaponColumnWidth),
                 label("Ions", "Ion Guns", "Armament", at(kWeaponColumn[1], 8))
                     .centredOver(kWeaponColumnWidth),
                 label("Lasers", "Lasers", "Armament", at(kWeaponColumn[2], 8))
                     .centredOver(kWeaponColumnWidth),
                 label("Fore", "Fore", "Armament", at(8, 24)),
                 label("Aft", "Aft", "Armament", at(8, 48)),
                 label("Port", "Port", "Armament", at(8, 72)),
                 label("Starboard", "Starboard", "Armament", at(8, 96))},
      .controls =
          {
              costRow(kRows),
              maintenanceRow(kRows),
              aiValueRow(kRows),
              rebelBox(kRows),
              imperialBox(kRows),
              kRows.labelled("Sensors", "Systems", at(80, 16), "Sensors"),
              kRows.labelled("Tracktor", "Systems", at(80, 40), "Tracktor"),
              kRows.box("GravWellBox", "Systems", at(16, 64), "GravWell").wide(169),
              kRows.labelled("SLE", "Engines", at(80, 16), "SLE"),
              kRows.labelled("Maneur", "Engines", at(80, 40), "Maneur"),
              kRows.labelled("Hyper", "Engines", at(80, 64), "Hyper"),
              kRows.labelled("Fighters", "Hangar", at(80, 16), "FighterCapacity"),
              kRows.labelled("Troops", "Hangar", at(80, 40), "TroopCapacity").startingAt(1),
              kRows.labelled("MaxShield", "Defences", at(96, 16), "MaxShield"),
              kRows.labelled("Recharge", "Defences", at(96, 40), "Recharge"),
              kRows.labelled("Hull", "Defences", at(96, 64), "Hull"),
              kRows.labelled("DamCon", "Defences", at(96, 88), "DamCon"),
          },
      .restore = RestoreMode::FromDisk,
      .hasCreateStep = true};
  for (auto& row : weaponGrid()) s.controls.push_back(row);
  s.controls.push_back(kRows.labelled("WepRech", "Armament", at(96, 128), "WepRech"));
  s.controls.push_back(kRows.labelled("BombMod", "Armament", at(96, 152), "BombMod"));
  return s;
}

}  // namespace

const EditorTable& capShipTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
