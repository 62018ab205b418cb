// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/mod.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/field_access.h"
#include "cli/json_reader.h"

namespace kvn::cli {

namespace {

// Makes, reads, writes and applies mods: lists of changes, each taking one field or one raw word
// of an entry from an old value to a new one. makeMod finds the changes between two sets of
// records, and modToJson and modFromJson carry them through a JSON file, the reader checking each
// change against the unit tables. applyMod then compares each change with the data and writes what
// it may. A field's change also carries the words that differ from what the editor would write for
// its value, so that undoing a mod can restore them.
constexpr std::string_view kFormat = "korvane-rules mod";
// Written into every mod and the only version modFromJson accepts.
constexpr int kVersion = 1;
// A mod nests four deep.
constexpr int kMaxDepth = 16;
constexpr std::string_view kTopKeys[] = {"format", "version", "name", "changes"};
// Every key modToJson writes for a change must be listed here, or its own output would be refused
// on reading.
constexpr std::string_view kChangeKeys[] = {"unit", "number", "name",      "field",  "word",
                                            "from", "to",     "fromWords", "toWords"};

using Words = std::vector<std::uint32_t>;

// The main word comes first, then the second one if the row has it: word 4 with a copy in word 9
// gives 4, 9. A negative word2 means there is none.
std::vector<int> rowWords(const FieldRow& row) {
  std::vector<int> words;
  if (row.kind == FieldKind::NoWord) return words;
  words.push_back(row.word);
  if (row.word2 >= 0) words.push_back(row.word2);
  return words;
}

// Writes over `words` what the editor writes into the words of field `f` for `value`, and no
// other word.
void packField(EntryLayout layout, int f, std::uint32_t value, std::span<std::uint32_t> words) {
  // A layout of one row with one value keeps pack away from the other fields. The words are still
  // those of the whole entry, because rows number words from the start of the entry.
  pack(layout.subspan(f, 1), std::span<const std::uint32_t>(&value, 1), words);
}

// Whether a field of the item writes `word`: such a word changes through its field only.
bool fieldWord(const Unit& unit, int item, int word) {
  const auto layout = partOf(unit, item).layout;
  for (std::size_t f = 0; f < layout.size(); ++f) {
    // A field the item has no access to does not claim its words, so they can still be changed by
    // number.
    if (unit.access(item, static_cast<int>(f)) != Access::None && fieldWrites(layout[f], word)) {
      return true;
    }
  }
  return false;
}

// The keys are field numbers in one list and word numbers in another; the first match counts.
std::optional<std::uint32_t> valueIn(const WordValues& pairs, int key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return v;
  }
  return std::nullopt;
}

// Word `k` of the record's entry: listed by number, or shown exactly by a field.
std::optional<std::uint32_t> wordIn(const Unit& unit, const EntryRecord& record, int k) {
  // The listed words come first, as they hold what no field shows, such as a second copy that
  // differs from its field.
  if (const auto v = valueIn(record.words, k)) return v;
  const auto layout = partOf(unit, record.item).layout;
  for (const auto& [f, v] : record.fields) {
    const auto& row = layout[f];
    // Only these kinds store their value unaltered in the main word. A flag's true says nothing of
    // the exact number stored, so its word is known only if listed.
    const bool exact = row.kind == FieldKind::Number || row.kind == FieldKind::Mirrored;
    if (exact && row.word == k) return v;
  }
  return std::nullopt;
}

// The words of field `f` in the record that are not what the editor writes for `value`.
WordValues oddWords(const Unit& unit, const EntryRecord& record, int f, std::uint32_t value) {
  const auto layout = partOf(unit, record.item).layout;
  // Packing into zeroed words gives the normal form to compare with. For a field of value 7
  // mirrored in words 4 and 9, a record with 6 in word 9 yields the single pair 9, 6.
  Words normal(entryWords(unit, record.item));
  packField(layout, f, value, normal);
  WordValues odd;
  for (int k : rowWords(layout[f])) {
    // A word the record does not tell is passed over, not taken for a difference.
    const auto actual = wordIn(unit, record, k);
    if (actual && *actual != normal[k]) odd.emplace_back(k, *actual);
  }
  return odd;
}

void refuseUnknownKeys(const Json& object, std::span<const std::string_view> known,
                       const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    // A misspelt key is an error here, since ignoring it would drop part of a change without
    // notice.
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      throw InputError(where + ": unknown key \"" + key + "\"");
    }
  }
}

int wordNumber(const Unit& unit, int item, const std::string& text) {
  const int count = entryWords(unit, item);
  int k = -1;
  // The whole text must be the number, so "1.0", " 1" and an overflowing number are refused, as is
  // "-1" by the range test. An entry of 10 words takes 0 to 9.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), k);
  if (ec != std::errc() || end != text.data() + text.size() || k < 0 || k >= count) {
    refuse(unit, item, "word " + text,
           "no such word (words 0 to " + std::to_string(count - 1) + ")");
  }
  return k;
}

// The words a field's value is written with; they must read back as that value.
WordValues readFieldWords(const ModChange& change, const Json& json, std::string_view key,
                          std::uint32_t value) {
  WordValues words;
  const auto it = json.find(key);
  // Without the key, the value is stored in the editor's normal words.
  if (it == json.end()) return words;
  const Unit& unit = *change.unit;
  const std::string what = std::string(unit.fields()[change.field].name) + " " + std::string(key);
  requireObject(*it, entryLabel(unit, change.item) + " " + what);
  const auto layout = partOf(unit, change.item).layout;
  // Starts from the normal words and lays the given ones over them, so the file needs to name only
  // those that differ.
  Words written(entryWords(unit, change.item));
  packField(layout, change.field, value, written);
  for (const auto& [text, v] : it->items()) {
    const int k = wordNumber(unit, change.item, text);
    if (!fieldWrites(layout[change.field], k)) {
      refuse(unit, change.item, what, wordName(k) + " is not the field's");
    }
    words.emplace_back(k, parseWord(unit, change.item, k, textOf(v)));
    written[k] = words.back().second;
  }
  Words view(layout.size());
  // Reads the field back from the combined words. For value 7 mirrored in words 4 and 9, a 6 in
  // word 9 passes because the field shows word 4, but an 8 in word 4 is refused.
  unpack(layout, written, view);
  if (view[change.field] != value) {
    refuse(unit, change.item, what, "the words do not hold " + change.show(value));
  }
  return words;
}

ModChange readChange(const Json& json, std::size_t index) {
  // Messages count the changes from 1, while the index starts at 0.
  const std::string where = "change " + std::to_string(index + 1);
  requireObject(json, where);
  refuseUnknownKeys(json, kChangeKeys, where);
  const Json& unitKey = member(json, "unit", where);
  const Unit* unit = unitKey.is_string() ? unitByKey(unitKey.get<std::string>()) : nullptr;
  if (unit == nullptr) throw InputError(where + ": unknown unit " + unitKey.dump());
  const Json& number = member(json, "number", where);
  // Takes whole numbers only, so 7.5 and the text "7" are refused and the lookup below gets plain
  // digits.
  if (!number.is_number_integer()) {
    throw InputError(where + ": \"number\" is not a number: " + number.dump());
  }
  ModChange change{.unit = unit, .item = itemOf(*unit, number.dump())};
  const int item = change.item;
  // The name is optional, but if given it must match exactly. This catches a mod whose number
  // means another entry in this unit's list. Items count from 1 and names from 0.
  if (const auto name = json.find("name"); name != json.end()) {
    const Json expected = std::string(unit->names[item - 1]);
    if (*name != expected) {
      refuse(*unit, item, "name", name->dump() + " does not match " + expected.dump());
    }
  }
  const auto field = json.find("field");
  const auto word = json.find("word");
  // The two tests are equal when both keys are missing or both are given; exactly one must be
  // there.
  if ((field == json.end()) == (word == json.end())) {
    throw InputError(where + ": give either \"field\" or \"word\"");
  }
  const Json& from = member(json, "from", where);
  const Json& to = member(json, "to", where);
  if (field != json.end()) {
    if (!field->is_string()) throw InputError(where + ": \"field\" is not a text");
    // The field must be set before readFieldWords runs, which takes the layout row and the wording
    // of its messages from it.
    change.field = fieldOf(*unit, item, field->get<std::string>());
    change.from = parseValue(*unit, item, change.field, textOf(from));
    change.to = parseValue(*unit, item, change.field, textOf(to));
    change.fromWords = readFieldWords(change, json, "fromWords", change.from);
    change.toWords = readFieldWords(change, json, "toWords", change.to);
    return change;
  }
  if (!word->is_number_integer()) throw InputError(where + ": \"word\" is not a number");
  change.word = wordNumber(*unit, item, word->dump());
  // Keeps one word from being reached in two ways, which would also escape the check for targets
  // changed twice.
  if (fieldWord(*unit, item, change.word)) {
    refuse(*unit, item, wordName(change.word), "a field writes this word; change the field");
  }
  if (json.contains("fromWords") || json.contains("toWords")) {
    throw InputError(where + ": \"fromWords\" and \"toWords\" belong to a field's change");
  }
  change.from = parseWord(*unit, item, change.word, textOf(from));
  change.to = parseWord(*unit, item, change.word, textOf(to));
  return change;
}

Json valueJson(const ModChange& change, std::uint32_t value) {
  // Flags are written as true or false, which textOf and parseValue read back. A change of a raw
  // word has no field, so the sign is tested before the lookup.
  if (change.field >= 0 && change.unit->fields()[change.field].isFlag()) return value != 0;
  return value;
}

Json wordsJson(const WordValues& words) {
  Json object = Json::object();
  // JSON keys are texts, so the word number is written in digits, as wordNumber expects it.
  for (const auto& [k, v] : words) object[std::to_string(k)] = v;
  return object;
}

// Finds the entry's record or adds an empty one at the end, keeping the order of first use. Use
// the reference before the next call, which may add another record and move this one.
EntryRecord& entryOf(Records& records, const Unit& unit, int item) {
  auto unitIt = std::find_if(records.begin(), records.end(),
                             [&](const UnitRecord& r) { return r.unit == &unit; });
  if (unitIt == records.end()) unitIt = records.insert(records.end(), UnitRecord{&unit, {}});
  auto& entries = unitIt->entries;
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const EntryRecord& e) { return e.item == item; });
  if (it == entries.end()) it = entries.insert(entries.end(), EntryRecord{item, {}, {}});
  return *it;
}

}  // namespace

std::string ModChange::label() const {
  return entryLabel(*unit, item) + " " +
         (field >= 0 ? std::string(unit->fields()[field].name) : wordName(word));
}

std::string ModChange::show(std::uint32_t value) const {
  if (field >= 0 && unit->fields()[field].isFlag()) return value != 0 ? "true" : "false";
  return std::to_string(value);
}

// The values play no part, so two changes of one field clash even if they agree on the result.
bool ModChange::sameTarget(const ModChange& other) const {
  return unit == other.unit && item == other.item && field == other.field && word == other.word;
}

Mod makeMod(const Records& base, const Records& now, std::string name) {
  Mod mod{std::move(name), {}};
  for (auto id : allUnits()) {
    const Unit& unit = unitOf(id);
    const UnitRecord* inBase = recordOf(base, unit);
    const UnitRecord* inNow = recordOf(now, unit);
    // Only what both sides hold can be compared: a unit, entry or value missing from either gives
    // no change.
    if (inBase == nullptr || inNow == nullptr) continue;
    for (const EntryRecord& was : inBase->entries) {
      const EntryRecord* is = recordOf(inNow, was.item);
      if (is == nullptr) continue;
      for (const auto& [f, from] : was.fields) {
        const auto to = valueIn(is->fields, f);
        // Fields are compared by value, and the words of each side are worked out only for those
        // that differ.
        if (!to || *to == from) continue;
        mod.changes.push_back({.unit = &unit,
                               .item = was.item,
                               .field = f,
                               .from = from,
                               .to = *to,
                               .fromWords = oddWords(unit, was, f, from),
                               .toWords = oddWords(unit, *is, f, *to)});
      }
      // A flag word rewritten as 1 by a store, or a copy rewritten with its field, is no change
      // of its own.
      for (const auto& [k, from] : was.words) {
        const auto to = valueIn(is->words, k);
        // The words of a field travel in the fromWords and toWords of that field's change instead.
        if (!to || *to == from || fieldWord(unit, was.item, k)) continue;
        mod.changes.push_back(
            {.unit = &unit, .item = was.item, .word = k, .from = from, .to = *to});
      }
    }
  }
  return mod;
}

Mod reversed(const Mod& mod) {
  Mod back = mod;
  for (auto& change : back.changes) {
    std::swap(change.from, change.to);
    // The words belong to the value they came with, so they must swap together with it. A change
    // from 120 to 150 turns into one from 150 to 120 that brings back the words stored with 120.
    std::swap(change.fromWords, change.toWords);
  }
  return back;
}

// Holds just the entries and values the mod sets, not whole entries. The unusual words of a
// field's new value are listed beside it, where wordIn looks first.
Records appliedRecords(const Mod& mod) {
  Records records;
  for (const auto& change : mod.changes) {
    EntryRecord& entry = entryOf(records, *change.unit, change.item);
    if (change.field >= 0) {
      entry.fields.emplace_back(change.field, change.to);
      entry.words.insert(entry.words.end(), change.toWords.begin(), change.toWords.end());
    } else {
      entry.words.emplace_back(change.word, change.to);
    }
  }
  return records;
}

std::string modToJson(const Mod& mod) {
  Json changes = Json::array();
  for (const auto& change : mod.changes) {
    const Unit& unit = *change.unit;
    // The pairs form an object whose keys keep this order in the file. The name lets readChange
    // notice that the number leads to another entry.
    Json json = {{"unit", unit.key},
                 {"number", unit.listNumber(change.item)},
                 {"name", unit.names[change.item - 1]}};
    if (change.field >= 0) {
      json["field"] = unit.fields()[change.field].name;
    } else {
      json["word"] = change.word;
    }
    json["from"] = valueJson(change, change.from);
    json["to"] = valueJson(change, change.to);
    // Left out when the words are the normal ones, which is how readFieldWords takes a missing
    // key.
    if (!change.fromWords.empty()) json["fromWords"] = wordsJson(change.fromWords);
    if (!change.toWords.empty()) json["toWords"] = wordsJson(change.toWords);
    changes.push_back(std::move(json));
  }
  const Json root = {
      {"format", kFormat}, {"version", kVersion}, {"name", mod.name}, {"changes", changes}};
  return root.dump(2) + "\n";
}

bool looksLikeMod(std::string_view text) {
  // An export, which can be large, is not read twice to learn that it is none.
  if (text.find(kFormat) == std::string_view::npos) return false;
  try {
    const Json root = readJson(text, kMaxDepth);
    // The version is not looked at, so a mod of another version still counts as one and gets its
    // proper message from modFromJson.
    return root.is_object() && root.value("format", Json()) == kFormat;
  } catch (const InputError&) {
    return false;
  }
}

Mod modFromJson(std::string_view text) {
  const Json root = readOurJson(text, kMaxDepth, kFormat, kVersion, "mod");
  refuseUnknownKeys(root, kTopKeys, "the mod");
  Mod mod;
  if (const auto name = root.find("name"); name != root.end()) {
    if (!name->is_string()) throw InputError("the mod's \"name\" is not a text");
    mod.name = name->get<std::string>();
  }
  const Json& changes = member(root, "changes", "the mod");
  if (!changes.is_array()) throw InputError("the mod's \"changes\" is not a JSON array");
  for (std::size_t i = 0; i < changes.size(); ++i) {
    ModChange change = readChange(changes[i], i);
    for (const auto& earlier : mod.changes) {
      // Targets are compared by number after lookup, so a field given once by name and once by
      // caption is still found to be the same.
      if (earlier.sameTarget(change)) {
        throw InputError(change.label() + ": changed twice in one mod");
      }
    }
    mod.changes.push_back(std::move(change));
  }
  return mod;
}

// Takes the changes one by one. For a change from 120 to 150, an installed 150 counts as already
// done, 120 is written, and 130 is a conflict, written only with force. The plan points at the
// mod's own changes, so the mod must outlive it.
ModPlan applyMod(RuleDataSet& data, const Mod& mod, bool force) {
  ModPlan plan;
  for (const auto& change : mod.changes) {
    const Unit& unit = *change.unit;
    const auto& part = partOf(unit, change.item);
    const int entry = unit.locate(change.item)->entry;
    RuleFile& file = data.file(part.file);
    Words before(entryWords(unit, change.item));
    // Read afresh for each change, so a second change to the same entry builds on what the first
    // one wrote.
    file.readEntry(entry, before);
    Words view(part.layout.size());
    unpack(part.layout, before, view);
    const std::uint32_t installed = change.field >= 0 ? view[change.field] : before[change.word];
    // Comes before the conflict test, so a mod applied twice reports no conflicts the second time.
    if (installed == change.to) {
      ++plan.already;
      continue;
    }
    const bool conflict = installed != change.from;
    if (conflict) plan.conflicts.push_back({&change, installed});

    // Starting from the installed words keeps everything the change does not name.
    Words after = before;
    std::vector<int> also;
    if (change.field >= 0) {
      const auto& row = part.layout[change.field];
      packField(part.layout, change.field, change.to, after);
      // Must follow packField, which would otherwise overwrite these words with the normal ones.
      for (const auto& [k, v] : change.toWords) after[k] = v;
      for (int k : rowWords(row)) {
        // Names the further words written along with the field's main word, for the plan.
        if (k != row.word) also.push_back(k);
      }
    } else {
      after[change.word] = change.to;
    }
    // A conflict is checked too: a mod that breaks a rule is refused whether or not it is forced.
    checkChange(unit, change.item, before, after);
    // A conflict that is not forced is only recorded, and the remaining changes still go ahead. A
    // forced one appears among both the conflicts and the writes.
    if (conflict && !force) continue;
    file.writeEntry(entry, after);
    file.setModified(true);
    plan.writes.push_back({&change, installed, std::move(also)});
  }
  return plan;
}

}  // namespace kvn::cli
