// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNfacility.h"

namespace kvn::ui {

namespace {

EditorTable makeTable() {
  return {
      .unit = UnitId::Structures,
      .formName = "FacilityWindow",
      .caption = "FacilityWindow",
      .client = {562, 229},
      .place = {190, 178},
      .picture = 12,
      .listName = "FacilityList",
      .listSpoken = "Structures",
      .statusName = "FacilityStatus",
      .saveTop = 136,
      .groups = {kBasicsGroup, kOwnershipGroup,
                 group("Production", "Production", at(152, 176), size(193, 49)),
                 group("Defense", "Combat Values", at(351, 24), size(209, 97))},
      .labels = {},
      .controls =
          {
              costRow("Facility &Cost"),
              // Rows a kind of facility has no word for, or may not change, show "N/A".
              maintenanceRow().lockedAsNotApplicable(),
              // No facility word belongs to the AI value; its spinner still moves the digits.
              aiValueRow(nullptr).showing(ShowAs::Untouched).inert().disabled(false),
              rebelBox(),
              imperialBox(),
              labelled("Production", "&Production", "Production", at(80, 16), range(0, 100),
                       "Production"),
              labelled("Attack", "&AAA Strength", "Defense", at(96, 16), range(0, 100), "Attack"),
              labelled("Defense", "&Shield Generation", "Defense", at(96, 40), range(1, 100),
                       "Defense"),
              labelled("BombStr", "&Bomb Defense", "Defense", at(96, 64), range(0, 100), "BombStr"),
          },
      .restore = RestoreMode::FromMemory,
      .hasCreateStep = true};
}

}  // namespace

const EditorTable& facilityTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
