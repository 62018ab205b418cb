// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/check.h"

#include <algorithm>
#include <array>

#include "cli/field_access.h"
#include "cli/text_table.h"

namespace kvn::cli {

namespace {

std::string flagProblem(const FieldRow& row, std::uint32_t w, std::uint32_t w2) {
  if (row.kind == FieldKind::Flag) {
    if (w == 0 || w == row.on) return {};
    return "flag word is " + std::to_string(w) + ", not 0 or " + std::to_string(row.on);
  }
  if ((w == 0 && w2 == 0) || (w == row.on && w2 == row.on2)) return {};
  return "flag words are " + std::to_string(w) + " and " + std::to_string(w2) +
         ", not 0 and 0 or " + std::to_string(row.on) + " and " + std::to_string(row.on2);
}

void checkEntry(const RuleDataSet& data, const Unit& unit, int item,
                std::vector<Finding>& findings) {
  const auto& part = partOf(unit, item);
  std::vector<std::uint32_t> words(entryWords(unit, item));
  data.file(part.file).readEntry(unit.locate(item)->entry, words);
  for (std::size_t f = 0; f < part.layout.size(); ++f) {
    const auto& row = part.layout[f];
    const int field = static_cast<int>(f);
    std::string problem;
    if (row.isFlag()) {
      problem = flagProblem(row, words[row.word], row.word2 < 0 ? 0 : words[row.word2]);
    } else if (unit.zeroGuarded(field) && unit.access(item, field) == Access::Edit &&
               words[row.word] == 0) {
      problem = "is 0";
    }
    if (!problem.empty()) {
      findings.push_back({std::string(shapeOf(part.file).name), entryLabel(unit, item),
                          std::string(row.name), problem});
    }
  }
}

}  // namespace

std::vector<Finding> check(Source& source) {
  std::vector<Finding> findings;
  auto problems = source.readEach();
  for (auto& p : source.unwritable()) problems.push_back(std::move(p));
  for (const auto& p : problems) {
    findings.push_back({std::string(shapeOf(p.file).name), {}, {}, p.problem});
  }
  // Only files read whole can be judged entry by entry.
  const auto& data = source.data();
  for (auto id : allUnits()) {
    const Unit& unit = unitOf(id);
    for (int item = 1; item <= unit.itemCount(); ++item) {
      if (data.file(partOf(unit, item).file).complete()) checkEntry(data, unit, item, findings);
    }
  }
  return findings;
}

std::string findingsTable(const std::vector<Finding>& findings) {
  std::vector<TextRow> rows{{"FILE", "ENTRY", "FIELD", "FINDING"}};
  for (const auto& f : findings) rows.push_back({f.file, f.entry, f.field, f.problem});
  return alignedTable(rows);
}

}  // namespace kvn::cli
