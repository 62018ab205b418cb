// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/KVNfighters.h"

namespace kvn::ui {

namespace {

// The second copy of the blasters in word 21 is written by the entry layout, not by a control.
EditorTable makeTable() {
  return {
      .unit = UnitId::Fighters,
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
              costRow("Ship &Cost"),
              maintenanceRow(),
              aiValueRow("AIValue"),
              rebelBox(),
              imperialBox(),
              labelled("Sensors", "Se&nsors", "Systems", at(80, 16), range(0, 100), "Sensors"),
              labelled("SLE", "S&ub-Light", "Engines", at(80, 16), range(1, 32000), "SLE"),
              labelled("Maneur", "Maneurability", "Engines", at(80, 40), range(1, 100), "Maneur"),
              labelled("Hyper", "H&yperdrives", "Engines", at(80, 64),
                       range(0, 32000).startingAt(1), "Hyper"),
              labelled("Fighters", "&Fighters", "Defences", at(96, 16), range(0, 250),
                       "SquadronSize"),
              labelled("Shields", "&Shield Batteries", "Defences", at(96, 40), range(0, 250),
                       "Shields"),
              labelled("Blasters", "&Blasters", "Armament", at(96, 16), range(0, 32000),
                       "Blasters"),
              labelled("Ions", "&Ion Guns", "Armament", at(96, 40), range(1, 100), "Ions"),
              labelled("Torpedo", "&Torpedoes", "Armament", at(96, 64), range(0, 32000), "Torpedo"),
              labelled("Bombs", "&Heavy Bombs", "Armament", at(96, 88), range(1, 100), "Bombs"),
              labelled("BombMod", "&Planet Bombing", "Armament", at(96, 112), range(0, 100),
                       "BombMod"),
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
