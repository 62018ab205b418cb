// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv_format.h"

#include <csv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "base/ascii_case.h"
#include "base/printable_text.h"
#include "cli/field_access.h"
#include "rules/field_guide.h"

namespace kvn::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHead[] = {"unit", "number", "name"};
constexpr std::string_view kExpected =
    "a CSV of korvane-rules has a first line that names the columns unit, number, name and "
    "fields of the unit, as `korvane-rules export UNIT --format csv` writes it";

using Row = std::vector<std::string>;

// Whether any entry of the unit has the field: the unit's columns.
bool column(const Unit& unit, int field) {
  for (int item = 1; item <= unit.itemCount(); ++item) {
    if (unit.access(item, field) != Access::None) return true;
  }
  return false;
}

std::string quoted(std::string_view text) {
  // csv_write quotes every cell and doubles the quotes in it.
  std::string cell(2 * text.size() + 2, '\0');
  cell.resize(csv_write(cell.data(), cell.size(), text.data(), text.size()));
  return cell;
}

class Parser {
 public:
  explicit Parser(unsigned char delimiter) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw Error("out of memory");
    csv_set_delim(&parser_, delimiter);
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  std::vector<Row> rows(std::string_view text) {
    const std::size_t read = csv_parse(&parser_, text.data(), text.size(), cell, row, this);
    if (read != text.size() || csv_fini(&parser_, cell, row, this) != 0) {
      throw InputError("not CSV after line " + std::to_string(rows_.size()) + ": " +
                       csv_strerror(csv_error(&parser_)));
    }
    return std::move(rows_);
  }

 private:
  static void cell(void* text, std::size_t size, void* self) {
    static_cast<Parser*>(self)->current_.emplace_back(static_cast<const char*>(text), size);
  }
  static void row(int, void* self) {
    auto* parser = static_cast<Parser*>(self);
    parser->rows_.push_back(std::move(parser->current_));
    parser->current_.clear();
  }

  csv_parser parser_{};
  Row current_;
  std::vector<Row> rows_;
};

// The delimiter of the first line: a comma, else what spreadsheets of some languages write.
unsigned char delimiterOf(std::string_view text) {
  const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  for (char c : {',', ';', '\t'}) {
    if (first.find(c) != std::string_view::npos) return static_cast<unsigned char>(c);
  }
  return ',';
}

// A number as a spreadsheet writes it: "120.0" and "120.00" for 120.
std::string wholeNumber(std::string text) {
  const auto point = text.find('.');
  if (point == std::string::npos || point == 0) return text;
  if (text.find_first_not_of('0', point + 1) != std::string::npos) return text;
  text.resize(point);
  return text;
}

std::string cellValue(const FieldRow& row, const std::string& cell) {
  if (!row.isFlag()) return wholeNumber(cell);
  for (const char* word : {"true", "false"}) {
    if (equalIgnoringAsciiCase(cell, word)) return word;
  }
  return wholeNumber(cell);
}

struct Columns {
  std::optional<std::size_t> unit, number, name;
  std::vector<std::pair<std::size_t, std::string>> fields;  // cell index, header
};

Columns columnsOf(const Row& head) {
  Columns columns;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const std::string& name = head[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (head[j] == name) {
        throw InputError("the column '" + printableText(name) + "' is given twice");
      }
    }
    if (equalIgnoringAsciiCase(name, kHead[0])) {
      columns.unit = i;
    } else if (equalIgnoringAsciiCase(name, kHead[1])) {
      columns.number = i;
    } else if (equalIgnoringAsciiCase(name, kHead[2])) {
      columns.name = i;
    } else {
      columns.fields.emplace_back(i, name);
    }
  }
  if (!columns.unit || !columns.number) {
    std::string line;
    for (const auto& cell : head) line += (line.empty() ? "" : ",") + cell;
    if (line.size() > 60) line = line.substr(0, 60) + "...";
    throw InputError("not a korvane-rules CSV: " + std::string(kExpected) +
                     "; this one begins: " + printableText(line));
  }
  return columns;
}

EntryRecord readRow(const Unit& unit, const Columns& columns, const Row& row, std::size_t line) {
  const std::string at = "line " + std::to_string(line);
  EntryRecord record{itemOf(unit, wholeNumber(row[*columns.number])), {}, {}};
  const int item = record.item;
  if (columns.name && !row[*columns.name].empty() && row[*columns.name] != unit.names[item - 1]) {
    refuse(unit, item, "name",
           "'" + printableText(row[*columns.name]) + "' does not match (" + at + ")");
  }
  for (const auto& [cell, header] : columns.fields) {
    // A column is named as `set` names a field: in any letter case, or by its caption.
    const int f = fieldByName(unit, header);
    const std::string& value = row[cell];
    // An empty cell changes nothing, as a column left out: a sheet of several units has them
    // where a row's entry has no such field.
    if (value.empty()) continue;
    if (f < 0) {
      throw InputError(at + ": " + std::string(unit.key) + " has no field '" +
                       printableText(header) + "'");
    }
    fieldOf(unit, item, header);
    for (const auto& earlier : record.fields) {
      if (earlier.first == f) refuse(unit, item, header, "given twice (" + at + ")");
    }
    record.fields.emplace_back(f, parseValue(unit, item, f, cellValue(unit.fields()[f], value)));
  }
  return record;
}

}  // namespace

std::string toCsv(const Records& records) {
  if (records.size() != 1) {
    throw InputError("a CSV export holds one unit: name it, as in `export fighters --format csv`");
  }
  const Unit& unit = *records.front().unit;
  const auto fields = unit.fields();
  std::string out = "unit,number,name";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (column(unit, static_cast<int>(f))) out += "," + std::string(fields[f].name);
  }
  // CRLF, as RFC 4180 and the spreadsheets of Windows end their lines.
  out += "\r\n";
  for (const auto& record : records.front().entries) {
    out += std::string(unit.key) + "," + std::to_string(unit.listNumber(record.item)) + "," +
           quoted(unit.names[record.item - 1]);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!column(unit, static_cast<int>(f))) continue;
      out += ",";
      for (const auto& [field, v] : record.fields) {
        if (field != static_cast<int>(f)) continue;
        out += fields[f].isFlag() ? (v != 0 ? "true" : "false") : std::to_string(v);
      }
    }
    out += "\r\n";
  }
  return out;
}

bool looksLikeCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] != '{' && text[first] != '[';
}

Records fromCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<Row> rows = Parser(delimiterOf(text)).rows(text);
  if (rows.empty()) throw InputError("an empty CSV: " + std::string(kExpected));
  const Columns columns = columnsOf(rows.front());
  Records records;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const std::size_t line = i + 1;
    if (row.size() != rows.front().size()) {
      throw InputError("line " + std::to_string(line) + " has " + std::to_string(row.size()) +
                       " cells where the first line names " + std::to_string(rows.front().size()) +
                       " columns");
    }
    const Unit* unit = unitByKey(row[*columns.unit]);
    if (unit == nullptr) {
      throw InputError("line " + std::to_string(line) + ": unknown unit '" +
                       printableText(row[*columns.unit]) + "'");
    }
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const UnitRecord& r) { return r.unit == unit; });
    if (it == records.end()) it = records.insert(records.end(), UnitRecord{unit, {}});
    EntryRecord record = readRow(*unit, columns, row, line);
    for (const auto& earlier : it->entries) {
      if (earlier.item == record.item) refuse(*unit, record.item, "number", "listed twice");
    }
    it->entries.push_back(std::move(record));
  }
  return records;
}

}  // namespace kvn::cli
