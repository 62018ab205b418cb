// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/field_list.h"

#include <map>
#include <vector>

#include "cli/text_table.h"
#include "rules/field_guide.h"

namespace kvn::cli {

namespace {

// Builds the reference list of a set of units' fields as plain text, roff or Markdown. listFields
// calls unitList for each unit, which gathers finished strings once and then only lays them out
// for the chosen format, so the three formats agree in content. The column helpers rely on one
// shared numbering: a field's index is the same in every part's layout, and the items picked by
// firstItems stand in the order of the unit's parts. Nothing is kept between calls.
std::string join(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// A pair of words with their set values reads like "3 and 5 (1 and 2 when set)"; the other kinds
// show word numbers only.
std::string wordsOf(const FieldRow& row) {
  switch (row.kind) {
    case FieldKind::Number:
    case FieldKind::Flag:
      return std::to_string(row.word);
    case FieldKind::Mirrored:
      return std::to_string(row.word) + " and " + std::to_string(row.word2);
    case FieldKind::FlagPair:
      return std::to_string(row.word) + " and " + std::to_string(row.word2) + " (" +
             std::to_string(row.on) + " and " + std::to_string(row.on2) + " when set)";
    case FieldKind::NoWord:
      break;
  }
  // wordsText compares against this exact text to drop kinds without a word, so the two must
  // change together.
  return "none";
}

// The first item of each part, which stands for every entry of its kind but the sealed ones.
std::vector<int> firstItems(const Unit& unit) {
  std::vector<int> items;
  for (int item = 1; item <= unit.itemCount(); ++item) {
    // The size of the list is the next part still wanted, so an item counts only if it opens that
    // part: items in parts 0, 0, 1, 1, 2 give 1, 3, 5. This needs the parts to follow each other
    // in list order, each with at least one item.
    if (unit.locate(item)->part == static_cast<int>(items.size())) items.push_back(item);
  }
  return items;
}

// The words of the field in each kind, the kinds named only where they differ; kinds without a
// word for it are left out, as the column of who may change it leaves them out too.
std::string wordsText(const Unit& unit, int field) {
  std::map<std::string, std::vector<std::string>> kindsByWords;
  // The map sorts by its text, so the order in which the parts first showed each text is kept
  // apart.
  std::vector<std::string> order;
  for (const UnitPart& part : unit.parts) {
    const std::string words = wordsOf(part.layout[field]);
    if (!kindsByWords.contains(words)) order.push_back(words);
    kindsByWords[words].emplace_back(part.kind);
  }
  // One text means that all kinds agree, even on "none", and no kind is named. Otherwise two kinds
  // A and B on word 3 and a kind C on word 5 give "3 (A, B); 5 (C)".
  if (order.size() == 1) return order.front();
  std::vector<std::string> texts;
  for (const auto& words : order) {
    if (words != "none") texts.push_back(words + " (" + join(kindsByWords[words], ", ") + ")");
  }
  return join(texts, "; ");
}

std::string changedBy(const Unit& unit, int field) {
  std::vector<std::string> kinds;
  const auto items = firstItems(unit);
  // Index p serves both lists, which holds because firstItems puts the item of part p at place p.
  for (std::size_t p = 0; p < items.size(); ++p) {
    if (unit.access(items[p], field) == Access::Edit) kinds.emplace_back(unit.parts[p].kind);
  }
  if (kinds.empty()) return "none (shown only)";
  // A unit with a single kind shows that kind's name, since "every kind" would say nothing there.
  if (kinds.size() == unit.parts.size() && kinds.size() > 1) return "every kind";
  return join(kinds, ", ");
}

struct Listed {
  std::string field, caption, range, words, changedBy;
};

std::vector<Listed> listed(const Unit& unit) {
  std::vector<Listed> rows;
  for (std::size_t f = 0; f < unit.fields().size(); ++f) {
    const int field = static_cast<int>(f);
    const FieldGuide* guide = guideOf(unit, field);
    // A field without a guide has no caption or range to show and is left out of the list.
    if (guide == nullptr) continue;
    // This row gives only the name and whether it is a flag; the words come from each part's own
    // layout, where they can differ.
    const auto& row = unit.fields()[f];
    rows.push_back({std::string(row.name), plainCaption(guide->caption),
                    row.isFlag() ? "true/false"
                                 : std::to_string(guide->min) + "-" + std::to_string(guide->max),
                    wordsText(unit, field), changedBy(unit, field)});
  }
  return rows;
}

std::string kindsText(const Unit& unit) {
  std::vector<std::string> kinds;
  for (const UnitPart& part : unit.parts) {
    kinds.push_back(std::string(part.kind) + " (" + std::string(shapeOf(part.file).name) + ")");
  }
  return join(kinds, ", ");
}

// Entries of which no word may change, whatever the table says of their kind.
std::string sealedText(const Unit& unit) {
  std::vector<std::string> sealed;
  for (int item = 1; item <= unit.itemCount(); ++item) {
    if (unit.sealed(item)) sealed.push_back(unit.listText(item));
  }
  // The empty text tells unitList to leave the sentence out in every format.
  if (sealed.empty()) return {};
  return "No field of " + join(sealed, ", ") + " may change.";
}

// Roff takes a leading dot or quote as a request and a backslash as an escape; hyphens are
// written as such so that a name can be searched for and pasted.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The zero-width \& keeps the first character from being read as a control character, so ".a-b"
  // comes out as "\&.a\-b". It prints nothing, so it does no harm where the text lands in
  // mid-line.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// The order matches the members of Listed and the cells written below; the Markdown rule line has
// to keep as many columns as there are names here.
const char* const kHeader[] = {"FIELD", "CAPTION", "RANGE", "WORDS", "CHANGED BY"};

std::string unitList(const Unit& unit, FieldListFormat format) {
  const auto rows = listed(unit);
  const std::string kinds = kindsText(unit);
  const std::string sealed = sealedText(unit);
  std::string out;
  switch (format) {
    case FieldListFormat::Text: {
      std::vector<TextRow> table{{std::begin(kHeader), std::end(kHeader)}};
      for (const auto& r : rows)
        table.push_back({r.field, r.caption, r.range, r.words, r.changedBy});
      out = std::string(unit.key) + ": " + kinds + "\n" + alignedTable(table);
      if (!sealed.empty()) out += sealed + "\n";
      return out;
    }
    case FieldListFormat::Roff:
      out = ".SS " + std::string(unit.key) + "\n" + roff(kinds) + ".\n";
      if (!sealed.empty()) out += roff(sealed) + "\n";
      for (const auto& r : rows) {
        // The line after .TP is the tag, so the field name needs a line to itself and the rest
        // follows as the indented paragraph.
        out += ".TP\n.B " + roff(r.field) + "\n" + roff(r.caption) + "; range " + roff(r.range) +
               "; word " + roff(r.words) + "; changed by " + roff(r.changedBy) + ".\n";
      }
      return out;
    case FieldListFormat::Markdown:
      out = "#### " + std::string(unit.key) + "\n\n" + kinds + ".";
      if (!sealed.empty()) out += " " + sealed;
      out += "\n\n| " + join({std::begin(kHeader), std::end(kHeader)}, " | ") + " |\n" +
             "|---|---|---|---|---|\n";
      for (const auto& r : rows) {
        out += "| `" + r.field + "` | " + r.caption + " | " + r.range + " | " + r.words + " | " +
               r.changedBy + " |\n";
      }
      return out;
  }
  return out;
}

}  // namespace

std::string listFields(std::span<const Unit* const> units, FieldListFormat format) {
  std::string out;
  for (const Unit* unit : units) {
    // Roff gets no empty line between units because it would print as extra space, and .SS already
    // sets the sections apart.
    if (!out.empty() && format != FieldListFormat::Roff) out += "\n";
    out += unitList(*unit, format);
  }
  return out;
}

}  // namespace kvn::cli
