// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/field_access.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "base/ascii_case.h"
#include "rules/field_guide.h"
#include "rules/number_parse.h"

namespace kvn::cli {

namespace {

using namespace std::string_view_literals;

std::string fieldList(const Unit& unit, int item) {
  std::string list;
  for (std::size_t f = 0; f < unit.fields().size(); ++f) {
    if (unit.access(item, static_cast<int>(f)) == Access::None) continue;
    if (!list.empty()) list += ", ";
    list += unit.fields()[f].name;
  }
  return list;
}

std::uint32_t parseNumber(const Unit& unit, int item, std::string_view what,
                          std::string_view text) {
  if (!parseInteger(text)) refuse(unit, item, what, "'" + std::string(text) + "' is not a number");
  try {
    return fieldValue(text, 0);
  } catch (const RangeError&) {
    refuse(unit, item, what, std::string(text) + " is out of range (0 to 4294967295)");
  }
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const UnitPart& partOf(const Unit& unit, int item) {
  const auto at = unit.locate(item);
  if (!at) throw RangeError();
  return unit.parts[at->part];
}

int entryWords(const Unit& unit, int item) {
  return shapeOf(partOf(unit, item).file).wordsPerEntry;
}

bool fieldWrites(const FieldRow& row, int word) {
  if (row.kind == FieldKind::NoWord) return false;
  return row.word == word || row.word2 == word;
}

std::vector<bool> rawWords(const Unit& unit, int item) {
  std::vector<bool> raw(entryWords(unit, item), true);
  const auto layout = partOf(unit, item).layout;
  for (std::size_t f = 0; f < layout.size(); ++f) {
    const auto& row = layout[f];
    const bool exact = row.kind == FieldKind::Number || row.kind == FieldKind::Mirrored;
    if (exact && unit.access(item, static_cast<int>(f)) != Access::None) {
      raw[row.word] = false;
    }
  }
  return raw;
}

const Unit* unitByKey(std::string_view key) {
  for (auto id : allUnits()) {
    if (unitOf(id).key == key) return &unitOf(id);
  }
  return nullptr;
}

std::optional<int> itemByNumber(const Unit& unit, int number) {
  for (int item = 1; item <= unit.itemCount(); ++item) {
    if (unit.listNumber(item) == number) return item;
  }
  return std::nullopt;
}

std::string entryLabel(const Unit& unit, int item) {
  return std::string(unit.key) + " " + listNumberText(unit.listNumber(item)) + " (" +
         std::string(unit.names[item - 1]) + ")";
}

std::string wordName(int word) {
  return "word " + std::to_string(word);
}

void refuse(const Unit& unit, int item, std::string_view what, std::string_view problem) {
  throw InputError(entryLabel(unit, item) + " " + std::string(what) + ": " + std::string(problem));
}

int fieldOf(const Unit& unit, int item, std::string_view name) {
  const int f = fieldByName(unit, name);
  if (f < 0) {
    refuse(unit, item, name,
           "no such field (fields: " + fieldList(unit, item) + "; korvane-rules fields " +
               std::string(unit.key) + " lists them with their captions)");
  }
  if (unit.access(item, f) == Access::None) {
    refuse(unit, item, name, "a " + std::string(partOf(unit, item).kind) + " has no such field");
  }
  return f;
}

int itemOf(const Unit& unit, std::string_view entry) {
  int number = 0;
  const auto end = entry.data() + entry.size();
  const auto [at, ec] = std::from_chars(entry.data(), end, number);
  if (!entry.empty() && ec == std::errc() && at == end) {
    if (const auto item = itemByNumber(unit, number)) return *item;
  } else {
    for (int item = 1; item <= unit.itemCount(); ++item) {
      if (equalIgnoringAsciiCase(unit.names[item - 1], entry)) return item;
    }
  }
  std::string numbers;
  for (const auto& run : unit.numbering) {
    if (!numbers.empty()) numbers += ", ";
    numbers += listNumberText(run.first) + "-" + listNumberText(run.first + run.count - 1);
  }
  throw InputError(std::string(unit.key) + " has no entry '" + std::string(entry) + "' (numbers " +
                   numbers + ", or a display name)");
}

std::uint32_t parseValue(const Unit& unit, int item, int field, std::string_view text) {
  const auto& row = unit.fields()[field];
  if (!row.isFlag()) return parseNumber(unit, item, row.name, text);
  if (text == "true" || text == "1") return 1;
  if (text == "false" || text == "0") return 0;
  refuse(unit, item, row.name, "'" + std::string(text) + "' is not true or false");
}

void takeField(const Unit& unit, int item, std::string_view name, std::string_view value,
               std::vector<std::pair<int, std::uint32_t>>& fields) {
  const int f = fieldOf(unit, item, trimBlanks(name));
  for (const auto& [earlier, _] : fields) {
    if (earlier == f) refuse(unit, item, unit.fields()[f].name, "given twice");
  }
  fields.emplace_back(f, parseValue(unit, item, f, trimBlanks(value)));
}

std::uint32_t parseWord(const Unit& unit, int item, int word, std::string_view text) {
  return parseNumber(unit, item, wordName(word), text);
}

}  // namespace kvn::cli
