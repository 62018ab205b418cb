// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNchars.h"

namespace kvn::ui {

namespace {

// One row of the value groups: the value's labelled edit and, to its right, its modifier's plain
// edit. The view fields bear the stems' names.
struct ValueRow {
  const char* stem;
  const char* modStem;
  const char* group;
  int y;
  const char* spinner = nullptr;  // when the form does not name it after the stem
  bool fixed = false;             // shown, never changed; the modifier as "N/A"
};

constexpr ValueRow kMissionAndResearch[] = {
    {.stem = "Espionage", .modStem = "EspMod", .group = "Mission", .y = 16},
    {.stem = "Combat", .modStem = "CombMod", .group = "Mission", .y = 40},
    {.stem = "Leadership", .modStem = "LeadMod", .group = "Mission", .y = 64},
    {.stem = "Diplo", .modStem = "DiploMod", .group = "Mission", .y = 88},
    {.stem = "ShipRes", .modStem = "ShipMod", .group = "Research", .y = 16},
    {.stem = "FacilityRes", .modStem = "FacilityMod", .group = "Research", .y = 40},
    {.stem = "TroopRes",
     .modStem = "TroopMod",
     .group = "Research",
     .y = 64,
     .spinner = "TroopEditControl"},
};
constexpr ValueRow kHealth{
    .stem = "Health", .modStem = "HPMod", .group = "Health", .y = 16, .fixed = true};

const GuidedRows kRows(UnitId::Characters);

void addValueRow(std::vector<ControlRow>& rows, const ValueRow& v) {
  auto value = kRows.labelled(v.stem, v.group, at(96, v.y), v.stem).wide(41);
  auto modifier = kRows.plain(v.modStem, v.group, at(152, v.y), width(41), v.modStem)
                      .noLimit()
                      .spokenAs(std::string(value.caption) + " modifier");
  if (v.spinner) value.spinnerName(v.spinner);
  if (v.fixed) {
    value.inert();
    modifier.inert().lockedAsNotApplicable();
  }
  rows.push_back(value);
  rows.push_back(modifier);
}

EditorTable makeTable() {
  EditorTable s{.unit = UnitId::Characters,
                .formName = "CharWindow",
                .caption = "Character Editor",
                .client = {566, 403},
                .place = {209, 109},
                .picture = 13,
                .listName = "CharsList",
                .listSpoken = "Characters",
                .statusName = "CharStatus",
                .saveTop = 312,
                .groups = {kBasicsGroup, kOwnershipGroup,
                           group("Mission", "Mission Values", at(352, 24), size(209, 121)),
                           group("Research", "Research Values", at(352, 144), size(209, 97)),
                           group("Command", "Command Abilites", at(152, 176), size(193, 73)),
                           group("JediGroup", "Jedi Abilities", at(152, 248), size(193, 153)),
                           group("Abilities", "Abilities", at(8, 88), size(177, 57), "JediGroup"),
                           group("Health", "Health", at(352, 240), size(209, 65))},
                .labels = {},
                // Cost, maintenance and the AI value are not the user's to change in a character.
                .controls = {costRow(kRows).inert().lockedAsNotApplicable(),
                             maintenanceRow(kRows).inert().lockedAsNotApplicable(),
                             aiValueRow(kRows).inert()},
                .restore = RestoreMode::FromMemory,
                .hasCreateStep = true};

  for (const auto& v : kMissionAndResearch) addValueRow(s.controls, v);
  for (const auto& row : {
           kRows.labelled("ForceProp", "JediGroup", at(80, 16), "ForceProp"),
           kRows.labelled("ForceStr", "JediGroup", at(80, 40), "ForceStr"),
           kRows.labelled("ForceMod", "JediGroup", at(80, 64), "ForceMod"),
       }) {
    s.controls.push_back(row);
  }
  addValueRow(s.controls, kHealth);
  for (const auto& row : {
           rebelBox(kRows),
           imperialBox(kRows),
           kRows.box("Admiral", "Command", at(16, 16), "Admiral"),
           kRows.box("General", "Command", at(16, 32), "General"),
           kRows.box("Commander", "Command", at(16, 48), "Commander"),
           kRows.box("JediStart", "Abilities", at(8, 16), "JediStart"),
           kRows.box("Sensei", "Abilities", at(8, 32), "Sensei").wide(161),
           kRows.box("StartValue", "Health", at(16, 40), "StartValue").wide(161),
       }) {
    s.controls.push_back(row);
  }
  return s;
}

}  // namespace

const EditorTable& charTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
