// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNfacility.h"

namespace kvn::ui {

namespace {

const GuidedRows kRows(UnitId::Structures);

EditorTable makeTable() {
  return {.unit = UnitId::Structures,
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
                  costRow(kRows),
                  // Rows a kind of facility has no word for, or may not change, show "N/A".
                  maintenanceRow(kRows).lockedAsNotApplicable(),
                  // No facility word belongs to the AI value; its spinner still moves the digits.
                  aiValueRowWithoutField().showing(ShowAs::Untouched).inert().disabled(false),
                  rebelBox(kRows),
                  imperialBox(kRows),
                  kRows.labelled("Production", "Production", at(80, 16), "Production"),
                  kRows.labelled("Attack", "Defense", at(96, 16), "Attack"),
                  kRows.labelled("Defense", "Defense", at(96, 40), "Defense"),
                  kRows.labelled("BombStr", "Defense", at(96, 64), "BombStr"),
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
