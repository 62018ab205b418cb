// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/editor_table.h"

#include <stdexcept>

namespace kvn::ui {

GroupRow group(const char* name, const char* caption, At place, Extent extent, const char* parent) {
  return {.name = name,
          .caption = caption,
          .parent = parent,
          .x = place.x,
          .y = place.y,
          .width = extent.width,
          .height = extent.height};
}

LabelRow label(const char* name, const char* caption, const char* group, At place) {
  return {.name = name, .caption = caption, .group = group, .x = place.x, .y = place.y};
}

ControlRow labelled(const std::string& stem, const char* caption, const char* group, At place,
                    Range spin, const char* field) {
  return {.type = ControlType::Labelled,
          .name = stem + "Edit",
          .spinner = stem + "Control",
          .caption = caption,
          .group = group,
          .x = place.x,
          .y = place.y,
          .width = 96,
          .min = spin.min,
          .max = spin.max,
          .position = spin.position,
          .field = field};
}

ControlRow plain(const std::string& stem, const char* group, At place, Width width, Range spin,
                 const char* field) {
  return {.type = ControlType::Plain,
          .name = stem + "Edit",
          .spinner = stem + "Control",
          .caption = nullptr,
          .group = group,
          .x = place.x,
          .y = place.y,
          .width = width.pixels,
          .min = spin.min,
          .max = spin.max,
          .position = spin.position,
          .field = field};
}

ControlRow box(const char* name, const char* caption, const char* group, At place,
               const char* field) {
  return {.type = ControlType::Box,
          .name = name,
          .spinner = {},
          .caption = caption,
          .group = group,
          .x = place.x,
          .y = place.y,
          .width = 96,
          .field = field};
}

const FieldGuide& GuidedRows::guide(const char* field) const {
  const Unit& unit = unitOf(unit_);
  const int f = fieldIndex(unit.fields(), field);
  const FieldGuide* row = f < 0 ? nullptr : guideOf(unit, f);
  if (row == nullptr) {
    throw std::logic_error(std::string(unit.key) + ": the field guide has no " + field);
  }
  return *row;
}

ControlRow GuidedRows::labelled(const std::string& stem, const char* group, At place,
                                const char* field) const {
  const FieldGuide& g = guide(field);
  return ui::labelled(stem, g.caption.data(), group, place, range(g.min, g.max), field);
}

ControlRow GuidedRows::plain(const std::string& stem, const char* group, At place, Width width,
                             const char* field) const {
  const FieldGuide& g = guide(field);
  return ui::plain(stem, group, place, width, range(g.min, g.max), field);
}

ControlRow GuidedRows::box(const char* name, const char* group, At place, const char* field) const {
  return ui::box(name, guide(field).caption.data(), group, place, field);
}

}  // namespace kvn::ui
