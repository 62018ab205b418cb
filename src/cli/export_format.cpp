// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/export_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "cli/field_access.h"
#include "cli/json_reader.h"

namespace kvn::cli {

namespace {

constexpr std::string_view kFormat = "korvane-rules";
constexpr int kVersion = 1;
constexpr std::array<std::string_view, 6> kEntryKeys{"number", "name",   "file",
                                                     "entry",  "fields", "words"};
// An export nests five deep. Much deeper input is no export, and the library's printing of a
// value recurses once per level.
constexpr int kMaxDepth = 64;

std::string fileOf(const Unit& unit, int item) {
  return std::string(shapeOf(partOf(unit, item).file).name);
}

int itemOfEntry(const Unit& unit, const Json& entry) {
  const std::string where = std::string(unit.key) + " entry";
  requireObject(entry, where);
  const Json& number = member(entry, "number", where);
  if (!number.is_number_integer()) {
    throw InputError(where + ": \"number\" is not a number: " + number.dump());
  }
  const auto n = number.get<std::int64_t>();
  const auto item =
      n == static_cast<int>(n) ? itemByNumber(unit, static_cast<int>(n)) : std::nullopt;
  if (!item) throw InputError(std::string(unit.key) + " has no entry " + number.dump());
  return *item;
}

// The reader's copies of name, file and entry number must be this entry's.
void checkLabel(const Unit& unit, int item, const Json& entry) {
  const std::pair<std::string_view, Json> labels[] = {
      {"name", std::string(unit.names[item - 1])},
      {"file", fileOf(unit, item)},
      {"entry", unit.locate(item)->entry},
  };
  for (const auto& [key, expected] : labels) {
    const auto it = entry.find(key);
    if (it != entry.end() && *it != expected) {
      refuse(unit, item, key, it->dump() + " does not match " + expected.dump());
    }
  }
  for (const auto& [key, value] : entry.items()) {
    if (std::find(kEntryKeys.begin(), kEntryKeys.end(), key) == kEntryKeys.end()) {
      refuse(unit, item, key, "unknown key");
    }
  }
}

EntryRecord readEntry(const Unit& unit, const Json& entry) {
  EntryRecord record{itemOfEntry(unit, entry), {}, {}};
  const int item = record.item;
  checkLabel(unit, item, entry);
  if (const auto fields = entry.find("fields"); fields != entry.end()) {
    requireObject(*fields, entryLabel(unit, item) + " fields");
    for (const auto& [name, value] : fields->items()) {
      takeField(unit, item, name, textOf(value), record.fields);
    }
  }
  if (const auto words = entry.find("words"); words != entry.end()) {
    requireObject(*words, entryLabel(unit, item) + " words");
    const auto raw = rawWords(unit, item);
    const int count = static_cast<int>(raw.size());
    for (const auto& [key, value] : words->items()) {
      int k = -1;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), k);
      if (ec != std::errc() || end != key.data() + key.size() || k < 0 || k >= count) {
        refuse(unit, item, "word " + key,
               "no such word (words 0 to " + std::to_string(count - 1) + ")");
      }
      if (!raw[k]) {
        refuse(unit, item, wordName(k), "a field shows this word; change the field");
      }
      record.words.emplace_back(k, parseWord(unit, item, k, textOf(value)));
    }
  }
  return record;
}

void quote(std::string& out, std::string_view text) {
  out += '"';
  // Nearly every text needs no escape; appending it whole keeps an export quick.
  const auto special = [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  };
  if (std::none_of(text.begin(), text.end(), special)) {
    out.append(text);
    out += '"';
    return;
  }
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void number(std::string& out, std::uint32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The members of a JSON object or array, one to a line, indented as nlohmann's dump(2) would.
// The export is written this way rather than through a JSON tree, which took most of an
// export's time.
class Block {
 public:
  Block(std::string& out, int depth, char open, char close)
      : out_(out), depth_(depth), close_(close) {
    out_ += open;
  }
  void next() {
    out_ += members_++ == 0 ? "\n" : ",\n";
    out_.append(2 * (depth_ + 1), ' ');
  }
  void key(std::string_view name) {
    next();
    quote(out_, name);
    out_ += ": ";
  }
  void end() {
    if (members_ > 0) {
      out_ += '\n';
      out_.append(2 * depth_, ' ');
    }
    out_ += close_;
  }

 private:
  std::string& out_;
  int depth_;
  char close_;
  int members_ = 0;
};

}  // namespace

std::string toJson(const Records& records) {
  std::string out;
  out.reserve(1 << 18);
  Block root(out, 0, '{', '}');
  root.key("format");
  quote(out, kFormat);
  root.key("version");
  out += std::to_string(kVersion);
  root.key("units");
  Block units(out, 1, '{', '}');
  for (const auto& unitRecords : records) {
    const Unit& unit = *unitRecords.unit;
    units.key(unit.key);
    Block entries(out, 2, '[', ']');
    for (const auto& record : unitRecords.entries) {
      entries.next();
      Block entry(out, 3, '{', '}');
      entry.key("number");
      number(out, unit.listNumber(record.item));
      entry.key("name");
      quote(out, unit.names[record.item - 1]);
      entry.key("file");
      quote(out, fileOf(unit, record.item));
      entry.key("entry");
      number(out, unit.locate(record.item)->entry);
      entry.key("fields");
      Block fields(out, 4, '{', '}');
      for (const auto& [f, v] : record.fields) {
        const auto& row = unit.fields()[f];
        fields.key(row.name);
        if (row.isFlag()) {
          out += v != 0 ? "true" : "false";
        } else {
          number(out, v);
        }
      }
      fields.end();
      entry.key("words");
      Block words(out, 4, '{', '}');
      for (const auto& [k, v] : record.words) {
        words.key(std::to_string(k));
        number(out, v);
      }
      words.end();
      entry.end();
    }
    entries.end();
  }
  units.end();
  root.end();
  return out + "\n";
}

Records fromJson(std::string_view text) {
  const Json root = readOurJson(text, kMaxDepth, kFormat, kVersion, "export");
  const Json& units = member(root, "units", "the export");
  requireObject(units, "\"units\"");
  Records records;
  for (const auto& [key, entries] : units.items()) {
    const Unit* unit = unitByKey(key);
    if (unit == nullptr) throw InputError("unknown unit '" + key + "'");
    if (!entries.is_array()) throw InputError(key + " is not a JSON array");
    UnitRecord& out = records.emplace_back(UnitRecord{unit, {}});
    for (const auto& entry : entries) {
      EntryRecord record = readEntry(*unit, entry);
      for (const auto& earlier : out.entries) {
        if (earlier.item == record.item) refuse(*unit, record.item, "number", "listed twice");
      }
      out.entries.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace kvn::cli
