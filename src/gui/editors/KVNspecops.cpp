// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNspecops.h"

namespace kvn::ui {

namespace {

// Each mission value is a labelled edit followed, further right, by its modifier's plain edit.
struct Mission {
  const char* stem;
  const char* caption;
  const char* modifier;
  int min;
  int top;
};
constexpr Mission kMissions[] = {
    {.stem = "Espionage", .caption = "E&spionage", .modifier = "EspMod", .min = 0, .top = 16},
    {.stem = "Combat", .caption = "&Combat", .modifier = "CombMod", .min = 1, .top = 40},
    {.stem = "Leadership", .caption = "&Leadership", .modifier = "LeadMod", .min = 0, .top = 64}};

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
              costRow("Unit &Cost"),
              maintenanceRow(),
              // Special forces have no AI value; the row stays for the look of the window.
              aiValueRow(nullptr).showing(ShowAs::NotApplicable).inert().disabled(),
              rebelBox(),
              imperialBox(),
          },
      .restore = RestoreMode::FromDisk,
      // The ninth special force, which may not change, is locked before it is loaded.
      .enableBeforeLoad = true,
      .hasCreateStep = false};
  for (const auto& m : kMissions) {
    s.controls.push_back(
        labelled(m.stem, m.caption, "Mission", at(96, m.top), range(m.min, 255), m.stem).wide(41));
  }
  // The modifiers take any number of typed characters.
  for (const auto& m : kMissions) {
    s.controls.push_back(
        plain(m.modifier, "Mission", at(152, m.top), width(41), range(0, 100), m.modifier)
            .noLimit()
            .spokenAs(std::string(m.caption) + " modifier"));
  }
  return s;
}

}  // namespace

const EditorTable& specOpsTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
