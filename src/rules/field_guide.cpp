// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/field_guide.h"

#include <algorithm>
#include <vector>

#include "base/ascii_case.h"

namespace kvn {

namespace {

constexpr FieldGuide edit(std::string_view field, std::string_view caption, int min, int max) {
  return {.field = field, .caption = caption, .min = min, .max = max};
}
constexpr FieldGuide box(std::string_view field, std::string_view caption) {
  return {.field = field, .caption = caption};
}

// Every window's "Basics" group; only the cost's caption differs between windows.
#define KVN_BASICS(costCaption)                                                   \
  edit("Cost", costCaption, 1, 500), edit("Maintenance", "&Maintenance", 1, 500), \
      box("Rebel", "&Rebel"), box("Imperial", "&Imperial")
#define KVN_AI_VALUE edit("AIValue", "AI &Value", 0, 100)

constexpr FieldGuide kCapShips[] = {
    KVN_BASICS("Ship &Cost"),
    KVN_AI_VALUE,
    edit("Sensors", "Se&nsors", 0, 100),
    edit("Tracktor", "Trac&ktor Beam", 0, 100),
    box("GravWell", "Gravity Well projectors"),
    edit("SLE", "S&ub-Light", 1, 32000),
    edit("Maneur", "Maneurability", 1, 100),
    edit("Hyper", "H&yperdrives", 1, 32000),
    edit("FighterCapacity", "&Fighters", 0, 250),
    edit("TroopCapacity", "Tr&oops", 0, 250),
    edit("MaxShield", "Shield &Battery", 0, 32000),
    edit("Recharge", "Shield &Generators", 1, 100),
    edit("Hull", "&Hull Strength", 0, 32000),
    edit("DamCon", "&Damage Control", 1, 100),
    // The armament grid's cells, called by their row and column labels.
    edit("FTLas", "Fore T-Lasers", 0, 10000),
    edit("FIon", "Fore Ion Guns", 0, 10000),
    edit("FLas", "Fore Lasers", 0, 10000),
    edit("ATLas", "Aft T-Lasers", 0, 10000),
    edit("AIon", "Aft Ion Guns", 0, 10000),
    edit("ALas", "Aft Lasers", 0, 10000),
    edit("PTLas", "Port T-Lasers", 0, 10000),
    edit("PIon", "Port Ion Guns", 0, 10000),
    edit("PLas", "Port Lasers", 0, 10000),
    edit("STLas", "Starboard T-Lasers", 0, 10000),
    edit("SIon", "Starboard Ion Guns", 0, 10000),
    edit("SLas", "Starboard Lasers", 0, 10000),
    edit("WepRech", "&Weapon Recharge", 1, 32000),
    edit("BombMod", "Bo&mbardment", 1, 100),
};

constexpr FieldGuide kFighters[] = {
    KVN_BASICS("Ship &Cost"),
    KVN_AI_VALUE,
    edit("Sensors", "Se&nsors", 0, 100),
    edit("SLE", "S&ub-Light", 1, 32000),
    edit("Maneur", "Maneurability", 1, 100),
    edit("Hyper", "H&yperdrives", 0, 32000),
    edit("SquadronSize", "&Fighters", 0, 250),
    edit("Shields", "&Shield Batteries", 0, 250),
    edit("Blasters", "&Blasters", 0, 32000),
    edit("Ions", "&Ion Guns", 1, 100),
    edit("Torpedo", "&Torpedoes", 0, 32000),
    edit("Bombs", "&Heavy Bombs", 1, 100),
    edit("BombMod", "&Planet Bombing", 0, 100),
};

constexpr FieldGuide kTroops[] = {
    KVN_BASICS("Unit &Cost"),
    KVN_AI_VALUE,
    edit("Sensors", "Se&nsors", 0, 100),
    edit("Attack", "&Attack Strength", 0, 100),
    edit("Defense", "&Defense Strength", 1, 100),
    edit("BombStr", "&Bomb Defense", 0, 100),
};

// A mission or research value and, beside it, its modifier.
#define KVN_VALUE(field, caption, min, modifier, modifierCaption) \
  edit(field, caption, min, 255), edit(modifier, modifierCaption, 0, 100)

constexpr FieldGuide kSpecOps[] = {
    KVN_BASICS("Unit &Cost"),
    KVN_VALUE("Espionage", "E&spionage", 0, "EspMod", "Espionage modifier"),
    KVN_VALUE("Combat", "&Combat", 1, "CombMod", "Combat modifier"),
    KVN_VALUE("Leadership", "&Leadership", 0, "LeadMod", "Leadership modifier"),
};

constexpr FieldGuide kCharacters[] = {
    KVN_BASICS("Unit &Cost"),
    KVN_AI_VALUE,
    KVN_VALUE("Espionage", "E&spionage", 0, "EspMod", "Espionage modifier"),
    KVN_VALUE("Combat", "&Combat", 1, "CombMod", "Combat modifier"),
    KVN_VALUE("Leadership", "&Leadership", 0, "LeadMod", "Leadership modifier"),
    KVN_VALUE("Diplo", "&Diplomacy", 0, "DiploMod", "Diplomacy modifier"),
    KVN_VALUE("ShipRes", "&Ship Design", 0, "ShipMod", "Ship Design modifier"),
    KVN_VALUE("FacilityRes", "&Facility Design", 1, "FacilityMod", "Facility Design modifier"),
    KVN_VALUE("TroopRes", "&Troop Training", 0, "TroopMod", "Troop Training modifier"),
    edit("ForceProp", "&Probability", 1, 500),
    edit("ForceStr", "Force S&trength", 1, 500),
    edit("ForceMod", "Force Mo&difier", 0, 100),
    KVN_VALUE("Health", "&Health", 0, "HPMod", "Health modifier"),
    box("Admiral", "&Admiral"),
    box("General", "&General"),
    box("Commander", "&Commander"),
    box("JediStart", "Jedi &at Start"),
    box("Sensei", "Teach &other Jedi"),
    box("StartValue", "A&valiable at Start of Game"),
};

constexpr FieldGuide kStructures[] = {
    KVN_BASICS("Facility &Cost"),
    edit("Production", "&Production", 0, 100),
    edit("Attack", "&AAA Strength", 0, 100),
    edit("Defense", "&Shield Generation", 1, 100),
    edit("BombStr", "&Bomb Defense", 0, 100),
};

#undef KVN_VALUE
#undef KVN_AI_VALUE
#undef KVN_BASICS

}  // namespace

std::span<const FieldGuide> fieldGuide(UnitId unit) {
  switch (unit) {
    case UnitId::CapShips:
      return kCapShips;
    case UnitId::Fighters:
      return kFighters;
    case UnitId::Troops:
      return kTroops;
    case UnitId::SpecOps:
      return kSpecOps;
    case UnitId::Characters:
      return kCharacters;
    case UnitId::Structures:
      return kStructures;
  }
  return {};
}

const FieldGuide* guideOf(const Unit& unit, int field) {
  const auto guide = fieldGuide(unit.id);
  const auto name = unit.fields()[field].name;
  const auto row = std::find_if(guide.begin(), guide.end(),
                                [&](const FieldGuide& g) { return g.field == name; });
  return row == guide.end() ? nullptr : &*row;
}

std::string plainCaption(std::string_view caption) {
  std::string text(caption);
  std::erase(text, '&');
  return text;
}

int fieldByName(const Unit& unit, std::string_view name) {
  const auto fields = unit.fields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (equalIgnoringAsciiCase(fields[f].name, name)) return static_cast<int>(f);
  }
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const FieldGuide* guide = guideOf(unit, static_cast<int>(f));
    if (guide != nullptr && equalIgnoringAsciiCase(plainCaption(guide->caption), name)) {
      return static_cast<int>(f);
    }
  }
  return -1;
}

}  // namespace kvn
