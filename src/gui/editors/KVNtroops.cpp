// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNtroops.h"

namespace kvn::ui {

namespace {

const GuidedRows kRows(UnitId::Troops);

// Bomb defense comes before attack and defense in the file but after them on screen; the rows
// follow the screen, the entry layout the file.
EditorTable makeTable() {
  return {.unit = UnitId::Troops,
          .formName = "TrooperWindow",
          .caption = "Troop Regiments Editor",
          .client = {562, 230},
          .place = {133, 140},
          .picture = 10,
          .listName = "TroopersList",
          .listSpoken = "Troop regiments",
          .statusName = "TrooperStatus",
          .saveTop = 136,
          .groups = {kBasicsGroup, kOwnershipGroup,
                     group("Systems", "Systems", at(152, 176), size(193, 49)),
                     group("Combat", "Combat Values", at(351, 24), size(209, 97))},
          .labels = {},
          .controls =
              {
                  costRow(kRows),
                  maintenanceRow(kRows),
                  aiValueRow(kRows),
                  rebelBox(kRows),
                  imperialBox(kRows),
                  kRows.labelled("Sensors", "Systems", at(80, 16), "Sensors"),
                  kRows.labelled("Attack", "Combat", at(96, 16), "Attack"),
                  kRows.labelled("Defense", "Combat", at(96, 40), "Defense"),
                  kRows.labelled("BombStr", "Combat", at(96, 64), "BombStr"),
              },
          .restore = RestoreMode::FromDisk,
          .hasCreateStep = true};
}

}  // namespace

const EditorTable& trooperTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
