// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNchars.h"

namespace kvn::ui {

namespace {

// One row of the value groups: the value's labelled edit and, to its right, its modifier's plain
// edit. The view fields bear the stems' names.
struct ValueRow {
  const char* stem;
  const char* caption;
  const char* modStem;
  const char* group;
  int y;
  int min;                        // the value spinner's; the modifier's runs from 0 to 100
  const char* spinner = nullptr;  // when the form does not name it after the stem
  bool fixed = false;             // shown, never changed; the modifier as "N/A"
};

constexpr ValueRow kMissionAndResearch[] = {
    {.stem = "Espionage",
     .caption = "E&spionage",
     .modStem = "EspMod",
     .group = "Mission",
     .y = 16,
     .min = 0},
    {.stem = "Combat",
     .caption = "&Combat",
     .modStem = "CombMod",
     .group = "Mission",
     .y = 40,
     .min = 1},
    {.stem = "Leadership",
     .caption = "&Leadership",
     .modStem = "LeadMod",
     .group = "Mission",
     .y = 64,
     .min = 0},
    {.stem = "Diplo",
     .caption = "&Diplomacy",
     .modStem = "DiploMod",
     .group = "Mission",
     .y = 88,
     .min = 0},
    {.stem = "ShipRes",
     .caption = "&Ship Design",
     .modStem = "ShipMod",
     .group = "Research",
     .y = 16,
     .min = 0},
    {.stem = "FacilityRes",
     .caption = "&Facility Design",
     .modStem = "FacilityMod",
     .group = "Research",
     .y = 40,
     .min = 1},
    {.stem = "TroopRes",
     .caption = "&Troop Training",
     .modStem = "TroopMod",
     .group = "Research",
     .y = 64,
     .min = 0,
     .spinner = "TroopEditControl"},
};
constexpr ValueRow kHealth{.stem = "Health",
                           .caption = "&Health",
                           .modStem = "HPMod",
                           .group = "Health",
                           .y = 16,
                           .min = 0,
                           .fixed = true};

void addValueRow(std::vector<ControlRow>& rows, const ValueRow& v) {
  auto value =
      labelled(v.stem, v.caption, v.group, at(96, v.y), range(v.min, 255), v.stem).wide(41);
  auto modifier = plain(v.modStem, v.group, at(152, v.y), width(41), range(0, 100), v.modStem)
                      .noLimit()
                      .spokenAs(std::string(v.caption) + " modifier");
  if (v.spinner) value.spinnerName(v.spinner);
  if (v.fixed) {
    value.inert();
    modifier.inert().lockedAsNotApplicable();
  }
  rows.push_back(value);
  rows.push_back(modifier);
}

EditorTable makeTable() {
  EditorTable s{
      .unit = UnitId::Characters,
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
      .controls = {costRow("Unit &Cost").inert().lockedAsNotApplicable(),
                   maintenanceRow().inert().lockedAsNotApplicable(), aiValueRow("AIValue").inert()},
      .restore = RestoreMode::FromMemory,
      .hasCreateStep = true};

  for (const auto& v : kMissionAndResearch) addValueRow(s.controls, v);
  for (const auto& row : {
           labelled("ForceProp", "&Probability", "JediGroup", at(80, 16), range(1, 500),
                    "ForceProp"),
           labelled("ForceStr", "Force S&trength", "JediGroup", at(80, 40), range(1, 500),
                    "ForceStr"),
           labelled("ForceMod", "Force Mo&difier", "JediGroup", at(80, 64), range(0, 100),
                    "ForceMod"),
       }) {
    s.controls.push_back(row);
  }
  addValueRow(s.controls, kHealth);
  for (const auto& row : {
           rebelBox(),
           imperialBox(),
           box("Admiral", "&Admiral", "Command", at(16, 16), "Admiral"),
           box("General", "&General", "Command", at(16, 32), "General"),
           box("Commander", "&Commander", "Command", at(16, 48), "Commander"),
           box("JediStart", "Jedi &at Start", "Abilities", at(8, 16), "JediStart"),
           box("Sensei", "Teach &other Jedi", "Abilities", at(8, 32), "Sensei").wide(161),
           box("StartValue", "A&valiable at Start of Game", "Health", at(16, 40), "StartValue")
               .wide(161),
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
