// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/records.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "cli/field_access.h"
#include "store/entry_model.h"

namespace kvn::cli {

namespace {

using Words = std::vector<std::uint32_t>;
using Pairs = std::vector<std::pair<int, std::uint32_t>>;

Words viewOf(EntryLayout layout, const Words& words) {
  Words view(layout.size());
  unpack(layout, words, view);
  return view;
}

bool writtenByAny(EntryLayout layout, const std::vector<int>& fields, int word) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](int f) { return fieldWrites(layout[f], word); });
}

bool applyEntry(RuleDataSet& data, const Unit& unit, const EntryRecord& record) {
  const auto& part = partOf(unit, record.item);
  const int entry = unit.locate(record.item)->entry;
  auto& file = data.file(part.file);

  Words before(entryWords(unit, record.item));
  file.readEntry(entry, before);
  Words after = before;
  for (const auto& [k, v] : record.words) after[k] = v;

  const Words shown = viewOf(part.layout, after);
  std::vector<int> changed;
  for (const auto& [f, v] : record.fields) {
    if (shown[f] != v) changed.push_back(f);
  }
  if (!changed.empty()) {
    file.writeEntry(entry, after);
    EntryModel model(data, unit);
    model.LoadEntry(record.item);
    for (const auto& [f, v] : record.fields) model.setValue(f, v);
    model.StoreEntry(record.item);
    file.readEntry(entry, after);
    for (const auto& [k, v] : record.words) {
      if (!writtenByAny(part.layout, changed, k)) after[k] = v;
    }
  }
  checkChange(unit, record.item, before, after);
  if (after == before) return false;
  file.writeEntry(entry, after);
  return true;
}

std::string valueText(const Unit& unit, int field, std::uint32_t v) {
  if (unit.fields()[field].isFlag()) return v != 0 ? "true" : "false";
  return std::to_string(v);
}

struct Difference {
  int key;  // field index or word number
  std::string text;
};

// Keys with different values, or with a value on one side only, in key order.
std::vector<Difference> compare(const Pairs& a, const Pairs& b,
                                const std::function<std::string(int, std::uint32_t)>& show) {
  std::map<int, std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> both;
  for (const auto& [k, v] : a) both[k].first = v;
  for (const auto& [k, v] : b) both[k].second = v;
  std::vector<Difference> out;
  for (const auto& [k, values] : both) {
    const auto& [va, vb] = values;
    if (va == vb) continue;
    if (va && vb) {
      out.push_back({k, show(k, *va) + " -> " + show(k, *vb)});
    } else {
      out.push_back(
          {k, std::string("only in ") + (va ? "A" : "B") + " (" + show(k, va ? *va : *vb) + ")"});
    }
  }
  return out;
}

}  // namespace

void checkChange(const Unit& unit, int item, const Words& before, const Words& after) {
  const auto layout = partOf(unit, item).layout;
  const Words was = viewOf(layout, before);
  const Words now = viewOf(layout, after);
  for (std::size_t f = 0; f < layout.size(); ++f) {
    const int field = static_cast<int>(f);
    const auto access = unit.access(item, field);
    if (was[f] == now[f] || access == Access::None) continue;
    if (access == Access::ReadOnly) refuse(unit, item, layout[f].name, "read-only");
    if (unit.zeroGuarded(field) && now[f] == 0) refuse(unit, item, layout[f].name, "may not be 0");
  }
  if (unit.sealed(item)) {
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (before[k] != after[k]) {
        refuse(unit, item, wordName(static_cast<int>(k)), "the entry is read-only");
      }
    }
  }
}

const EntryRecord* recordOf(const UnitRecord* records, int item) {
  if (records == nullptr) return nullptr;
  for (const auto& e : records->entries) {
    if (e.item == item) return &e;
  }
  return nullptr;
}

const UnitRecord* recordOf(const Records& records, const Unit& unit) {
  for (const auto& r : records) {
    if (r.unit == &unit) return &r;
  }
  return nullptr;
}

Records snapshot(RuleDataSet& data, std::span<const UnitId> units) {
  Records records;
  for (auto id : units) {
    const Unit& unit = unitOf(id);
    EntryModel model(data, unit);
    UnitRecord& out = records.emplace_back(UnitRecord{&unit, {}});
    for (int item = 1; item <= unit.itemCount(); ++item) {
      model.LoadEntry(item);
      EntryRecord& record = out.entries.emplace_back(EntryRecord{item, {}, {}});
      for (int f = 0; f < static_cast<int>(unit.fields().size()); ++f) {
        if (unit.access(item, f) != Access::None) record.fields.emplace_back(f, model.value(f));
      }
      const auto raw = rawWords(unit, item);
      const auto words = model.working().first(raw.size());
      for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k]) record.words.emplace_back(static_cast<int>(k), words[k]);
      }
    }
  }
  return records;
}

int apply(RuleDataSet& data, const Records& records) {
  int changed = 0;
  for (const auto& unitRecords : records) {
    for (const auto& record : unitRecords.entries) {
      if (applyEntry(data, *unitRecords.unit, record)) ++changed;
    }
  }
  return changed;
}

std::vector<std::string> differences(const Records& a, const Records& b) {
  std::vector<std::string> lines;
  for (auto id : allUnits()) {
    const Unit& unit = unitOf(id);
    const UnitRecord* ra = recordOf(a, unit);
    const UnitRecord* rb = recordOf(b, unit);
    for (int item = 1; item <= unit.itemCount(); ++item) {
      const EntryRecord* ea = recordOf(ra, item);
      const EntryRecord* eb = recordOf(rb, item);
      const std::string label = entryLabel(unit, item);
      if (!ea || !eb) {
        if (ea || eb) lines.push_back(label + ": only in " + (ea ? "A" : "B"));
        continue;
      }
      const auto fields = compare(ea->fields, eb->fields,
                                  [&](int f, std::uint32_t v) { return valueText(unit, f, v); });
      std::vector<int> differing;
      for (const auto& d : fields) {
        differing.push_back(d.key);
        lines.push_back(label + " " + std::string(unit.fields()[d.key].name) + ": " + d.text);
      }
      // A word that a differing field writes tells nothing new.
      const auto layout = partOf(unit, item).layout;
      for (const auto& d :
           compare(ea->words, eb->words, [](int, std::uint32_t v) { return std::to_string(v); })) {
        if (!writtenByAny(layout, differing, d.key)) {
          lines.push_back(label + " " + wordName(d.key) + ": " + d.text);
        }
      }
    }
  }
  return lines;
}

Records restrictedTo(const Records& full, const Records& names) {
  const auto named = [](const Pairs& pairs, int key) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
  };
  Records kept;
  for (const UnitRecord& wanted : names) {
    const UnitRecord* have = recordOf(full, *wanted.unit);
    if (have == nullptr) continue;
    UnitRecord& unit = kept.emplace_back(UnitRecord{wanted.unit, {}});
    for (const EntryRecord& entry : wanted.entries) {
      const EntryRecord* there = recordOf(have, entry.item);
      if (there == nullptr) continue;
      EntryRecord& out = unit.entries.emplace_back(EntryRecord{entry.item, {}, {}});
      for (const auto& field : there->fields) {
        if (named(entry.fields, field.first)) out.fields.push_back(field);
      }
      for (const auto& word : there->words) {
        if (named(entry.words, word.first)) out.words.push_back(word);
      }
    }
  }
  return kept;
}

}  // namespace kvn::cli
