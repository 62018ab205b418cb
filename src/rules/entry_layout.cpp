// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/entry_layout.h"

#include <array>

#include "base/errors.h"

namespace kvn {

namespace {

constexpr FieldRow num(std::string_view name, int word) {
  return {name, FieldKind::Number, word};
}
constexpr FieldRow flag(std::string_view name, int word) {
  return {name, FieldKind::Flag, word};
}
constexpr FieldRow none(std::string_view name) {
  return {name, FieldKind::NoWord};
}

// Words 0, 10 and 11 are not interpreted but travel through the view fields unchanged.
#define KVN_COMMON_HEAD                                                                          \
  num("Word0", 0), flag("Rebel", 6), flag("Imperial", 7), num("Cost", 8), num("Maintenance", 9), \
      num("Word10", 10), num("Word11", 11)

constexpr FieldRow kCapShipRows[] = {
    KVN_COMMON_HEAD,
    num("AIValue", 12),
    num("Sensors", 13),
    num("Tracktor", 39),
    // The gravity well projectors are stored as the pair 4 and 100 when fitted.
    {.name = "GravWell", .kind = FieldKind::FlagPair, .word = 41, .word2 = 42, .on = 4, .on2 = 100},
    num("MaxShield", 14),
    num("Recharge", 46),
    num("Hull", 38),
    num("DamCon", 44),
    num("SLE", 15),
    num("Maneur", 16),
    num("Hyper", 17),
    num("FTLas", 19),
    num("FIon", 20),
    num("FLas", 21),
    num("ATLas", 22),
    num("AIon", 23),
    num("ALas", 24),
    num("PTLas", 25),
    num("PIon", 26),
    num("PLas", 27),
    num("STLas", 28),
    num("SIon", 29),
    num("SLas", 30),
    num("WepRech", 45),
    num("BombMod", 43),
    num("FighterCapacity", 47),
    num("TroopCapacity", 48),
};

constexpr FieldRow kFighterRows[] = {
    KVN_COMMON_HEAD,
    num("AIValue", 12),
    num("Sensors", 13),
    num("Shields", 14),
    num("SquadronSize", 33),
    num("SLE", 15),
    num("Maneur", 16),
    num("Hyper", 17),
    // The game keeps a second copy of the blasters in word 21.
    {.name = "Blasters", .kind = FieldKind::Mirrored, .word = 36, .word2 = 21},
    num("Ions", 35),
    num("Torpedo", 32),
    num("Bombs", 38),
    num("BombMod", 41),
};

constexpr FieldRow kTroopRows[] = {
    KVN_COMMON_HEAD,   num("AIValue", 12), num("Sensors", 13),
    num("Attack", 15), num("Defense", 16), num("BombStr", 14),
};

// Words 12 and 13 belong to no field and are carried.
constexpr FieldRow kSpecOpsRows[] = {
    KVN_COMMON_HEAD,    num("Espionage", 14),  num("EspMod", 15),  num("Combat", 22),
    num("CombMod", 23), num("Leadership", 24), num("LeadMod", 25),
};

// Words 0 to 5, 10 and 11 of a character have no view field and are carried.
constexpr FieldRow kCharacterRows[] = {
    num("Cost", 8),         num("Maintenance", 9), none("AIValue"),       num("Diplo", 12),
    num("DiploMod", 13),    num("Espionage", 14),  num("EspMod", 15),     num("ShipRes", 16),
    num("ShipMod", 17),     num("TroopRes", 18),   num("TroopMod", 19),   num("FacilityRes", 20),
    num("FacilityMod", 21), num("Combat", 22),     num("CombMod", 23),    num("Leadership", 24),
    num("LeadMod", 25),     num("Health", 26),     num("HPMod", 27),      num("ForceProp", 28),
    num("ForceStr", 30),    num("ForceMod", 31),   flag("Rebel", 6),      flag("Imperial", 7),
    flag("Admiral", 32),    flag("General", 34),   flag("Commander", 33), flag("StartValue", 35),
    flag("JediStart", 29),  flag("Sensei", 36),
};

// Word 13 is production in manufacturing and production facilities, AAA strength in defense
// facilities; only defense facilities have word 14.
constexpr FieldRow kManufacturingRows[] = {
    KVN_COMMON_HEAD, num("Production", 13), none("Attack"), none("Defense"), num("BombStr", 12),
};
constexpr FieldRow kDefenseRows[] = {
    KVN_COMMON_HEAD, none("Production"), num("Attack", 13), num("Defense", 14), num("BombStr", 12),
};

#undef KVN_COMMON_HEAD

}  // namespace

const EntryLayout kCapShipLayout = kCapShipRows;
const EntryLayout kFighterLayout = kFighterRows;
const EntryLayout kTroopLayout = kTroopRows;
const EntryLayout kSpecOpsLayout = kSpecOpsRows;
const EntryLayout kCharacterLayout = kCharacterRows;
const EntryLayout kManufacturingLayout = kManufacturingRows;
const EntryLayout kDefenseLayout = kDefenseRows;

int fieldIndex(EntryLayout layout, std::string_view name) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (layout[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void unpack(EntryLayout layout, std::span<const std::uint32_t> words,
            std::span<std::uint32_t> view) {
  if (view.size() != layout.size()) throw RangeError();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const auto& row = layout[i];
    switch (row.kind) {
      case FieldKind::Number:
      case FieldKind::Mirrored:
        view[i] = words[row.word];
        break;
      case FieldKind::Flag:
      case FieldKind::FlagPair:
        view[i] = words[row.word] != 0 ? 1 : 0;
        break;
      case FieldKind::NoWord:
        view[i] = 0;
        break;
    }
  }
}

void pack(EntryLayout layout, std::span<const std::uint32_t> view, std::span<std::uint32_t> words) {
  if (view.size() != layout.size()) throw RangeError();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const auto& row = layout[i];
    const bool set = view[i] != 0;
    switch (row.kind) {
      case FieldKind::Number:
        words[row.word] = view[i];
        break;
      case FieldKind::Mirrored:
        words[row.word] = view[i];
        words[row.word2] = view[i];
        break;
      case FieldKind::Flag:
        words[row.word] = set ? row.on : 0;
        break;
      case FieldKind::FlagPair:
        words[row.word] = set ? row.on : 0;
        words[row.word2] = set ? row.on2 : 0;
        break;
      case FieldKind::NoWord:
        break;
    }
  }
}

}  // namespace kvn
