// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNspecops.h"

namespace kvn::ui {

namespace {

// Each mission value is a labelled edit followed, further right, by its modifier's plain edit.
struct Mission {
  const char* stem;
  const char* modifier;
  int top;
};
constexpr Mission kMissions[] = {{.stem = "Espionage", .modifier = "EspMod", .top = 16},
                                 {.stem = "Combat", .modifier = "CombMod", .top = 40},
                                 {.stem = "Leadership", .modifier = "LeadMod", .top = 64}};

const GuidedRows kRows(UnitId::SpecOps);

EditorTable makeTable() {
  EditorTable s{
      .unit = UnitId::SpecOps,
      .formName = "SpecOpsWindow",
      .caption = "Special Forces Editor",
      .client = {565, 221},
      .place = {117, 162},
      .picture = 11,
      .listName = "SpecOpssList",
      .listSpoken = "Special forces",
      .statusName = "SpecOpsStatus",
      .saveTop = 128,
      .groups = {kBasicsGroup, kOwnershipGroup,
                 group("Mission", "Mission Values", at(351, 24), size(209, 97))},
      .labels = {},
      .controls =
          {
              costRow(kRows),
              maintenanceRow(kRows),
              // Special forces have no AI value; the row stays for the look of the window.
              aiValueRowWithoutField().showing(ShowAs::NotApplicable).inert().disabled(),
              rebelBox(kRows),
              imperialBox(kRows),
          },
      .restore = RestoreMode::FromDisk,
      // The ninth special force, which may not change, is locked before it is loaded.
      .enableBeforeLoad = true,
      .hasCreateStep = false};
  auto value = [](const Mission& m) {
    return kRows.labelled(m.stem, "Mission", at(96, m.top), m.stem).wide(41);
  };
  for (const auto& m : kMissions) s.controls.push_back(value(m));
  // The modifiers take any number of typed characters.
  for (const auto& m : kMissions) {
    s.controls.push_back(kRows.plain(m.modifier, "Mission", at(152, m.top), width(41), m.modifier)
                             .noLimit()
                             .spokenAs(std::string(value(m).caption) + " modifier"));
  }
  return s;
}

}  // namespace

const EditorTable& specOpsTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
