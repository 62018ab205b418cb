// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/entry_model.h"

#include <string>

#include "base/errors.h"

namespace kvn {

// Moves one entry at a time between a rule file's image and the view fields, through a working
// copy long enough for the unit's largest entry. A store reuses the words the last load left there
// and changes the image only; nothing reaches the disk here.
EntryModel::EntryModel(RuleDataSet& data, const Unit& unit)
    : data_(data), unit_(unit), working_(unit.workingWords(), 0), view_(unit.fields().size(), 0) {}

std::optional<ItemLocation> EntryModel::locate(int item) const {
  auto at = unit_.locate(item);
  // With several parts the empty result goes back to LoadEntry and StoreEntry, which return
  // without touching anything.
  if (!at && unit_.parts.size() == 1) throw RangeError();
  return at;
}

void EntryModel::LoadEntry(int item) {
  const auto at = locate(item);
  if (!at) return;
  const auto& part = unit_.parts[at->part];
  // A shorter entry fills the first words only; the rest keep what an earlier load left.
  const auto words = std::span(working_).first(shapeOf(part.file).wordsPerEntry);
  data_.file(part.file).readEntry(at->entry, words);
  unpack(part.layout, words, view_);
}

void EntryModel::StoreEntry(int item) {
  const auto at = locate(item);
  if (!at) return;
  const auto& part = unit_.parts[at->part];
  auto& file = data_.file(part.file);
  file.setModified(true);
  const auto words = std::span(working_).first(shapeOf(part.file).wordsPerEntry);
  pack(part.layout, view_, words);
  file.writeEntry(at->entry, words);
}

int EntryModel::field(std::string_view name) const {
  // A negative index means that no field bears the name.
  const int i = fieldIndex(unit_.fields(), name);
  if (i < 0) throw Error("No field " + std::string(name));
  return i;
}

}  // namespace kvn
