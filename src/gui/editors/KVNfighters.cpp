// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNfighters.h"

namespace kvn::ui {

namespace {

// The second copy of the blasters in word 21 is written by the entry layout, not by a control.
const GuidedRows kRows(UnitId::Fighters);

EditorTable makeTable() {
  return {.unit = UnitId::Fighters,
          .formName = "FighterWindow",
          .caption = "Fighters Editor",
          .client = {566, 341},
          .place = {111, 144},
          .picture = 9,
          .listName = "FightersList",
          .listSpoken = "Fighter craft",
          .statusName = "FighterStatus",
          .saveTop = 248,
          .groups = {kBasicsGroup, kOwnershipGroup,
                     group("Systems", "Systems", at(152, 176), size(193, 49)),
                     group("Engines", "Engines", at(152, 224), size(193, 97)),
                     group("Defences", "Squadron", at(352, 171), size(209, 73)),
                     group("Armament", "Armament", at(352, 24), size(209, 145))},
          .labels = {},
          .controls =
              {
                  costRow(kRows),
                  maintenanceRow(kRows),
                  aiValueRow(kRows),
                  rebelBox(kRows),
                  imperialBox(kRows),
                  kRows.labelled("Sensors", "Systems", at(80, 16), "Sensors"),
                  kRows.labelled("SLE", "Engines", at(80, 16), "SLE"),
                  kRows.labelled("Maneur", "Engines", at(80, 40), "Maneur"),
                  kRows.labelled("Hyper", "Engines", at(80, 64), "Hyper").startingAt(1),
                  kRows.labelled("Fighters", "Defences", at(96, 16), "SquadronSize"),
                  kRows.labelled("Shields", "Defences", at(96, 40), "Shields"),
                  kRows.labelled("Blasters", "Armament", at(96, 16), "Blasters"),
                  kRows.labelled("Ions", "Armament", at(96, 40), "Ions"),
                  kRows.labelled("Torpedo", "Armament", at(96, 64), "Torpedo"),
                  kRows.labelled("Bombs", "Armament", at(96, 88), "Bombs"),
                  kRows.labelled("BombMod", "Armament", at(96, 112), "BombMod"),
              },
          .restore = RestoreMode::FromDisk,
          .hasCreateStep = true};
}

}  // namespace

const EditorTable& fighterTable() {
  static const EditorTable table = makeTable();
  return table;
}

}  // namespace kvn::ui
