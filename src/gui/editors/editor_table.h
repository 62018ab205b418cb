// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor window described as data: its frame, its group boxes and labels, and one row per
// control. The record editor builds every window from such a table.

#include <QPoint>
#include <QSize>
#include <string>
#include <utility>
#include <vector>

#include "rules/field_guide.h"
#include "rules/units.h"

namespace kvn::ui {

struct GroupRow {
  const char* name;
  const char* caption;
  const char* parent;  // nullptr: the window itself
  int x, y, width, height;
};

// A free-standing label, such as the row and column captions of a grid.
struct LabelRow {
  const char* name;
  const char* caption;
  const char* group;
  int x, y;
  int over = 0;  // a column's width from x over which the caption stands centred; 0: from x on

  LabelRow& centredOver(int w) { return over = w, *this; }
};

enum class ControlType { Labelled, Plain, Box };

// What ShowEntry writes into a control.
enum class ShowAs { Value, NotApplicable, Untouched };

struct ControlRow {
  ControlType type;
  std::string name;     // "CostEdit", "RebelBox"
  std::string spinner;  // "CostControl"; empty for a check box
  const char* caption;  // the edit's label or the box's caption; nullptr for a plain edit
  const char* group;
  int x, y, width;
  int min = 0, max = 100, position = 0;  // the spinner's
  // The view field; nullptr: an inert row. The unit's description (Unit::access) enables the
  // controls of a field for the entries that may change it, and disables them for the others.
  const char* field = nullptr;
  int limit = 5;  // typed characters; 0: no limit
  ShowAs show = ShowAs::Value;
  // Whether the edit shows "N/A" in place of its number in entries that may not change the field.
  // Where an entry has no word for the field, it always does.
  bool lockedShowsNotApplicable = false;
  bool handlers = true;  // whether leaving the edit, the spinner or the box commits the field
  // A row without a field: whether its edit and its spinner are enabled.
  bool editEnabled = true;
  bool spinnerEnabled = true;
  // What a screen reader calls a control without a caption of its own; empty: the labels that head
  // its row and its column in its group.
  std::string spoken = {};

  ControlRow& wide(int w) { return width = w, *this; }
  ControlRow& noLimit() { return limit = 0, *this; }
  ControlRow& typedUpTo(int characters) { return limit = characters, *this; }
  ControlRow& startingAt(int p) { return position = p, *this; }
  ControlRow& spinnerName(const char* n) { return spinner = n, *this; }
  ControlRow& spokenAs(std::string name) { return spoken = std::move(name), *this; }
  ControlRow& showing(ShowAs s) { return show = s, *this; }
  ControlRow& lockedAsNotApplicable() { return lockedShowsNotApplicable = true, *this; }
  // No handlers: nothing the user does here reaches a view field.
  ControlRow& inert() { return handlers = false, *this; }
  // A row without a field, disabled for good.
  ControlRow& disabled(bool spinnerToo = true) {
    editEnabled = false;
    spinnerEnabled = !spinnerToo;
    return *this;
  }
};

enum class RestoreMode {
  FromDisk,    // re-read the window's rule file, then reload the entry
  FromMemory,  // revert the entry from the image in memory
};

struct EditorTable {
  UnitId unit;
  const char* formName;
  const char* caption;
  QSize client;
  QPoint place;
  int picture;  // the window icon: the picture of its menu item
  const char* listName;
  const char* listSpoken;  // what a screen reader calls the list
  const char* statusName;
  int saveTop;  // Restore and Close follow 32 and 64 pixels lower, all at left 352
  std::vector<GroupRow> groups;
  std::vector<LabelRow> labels;
  std::vector<ControlRow> controls;  // in the order ShowEntry writes them
  RestoreMode restore = RestoreMode::FromDisk;
  // Whether the controls are enabled for the entry before it is loaded, else after it is shown.
  bool enableBeforeLoad = false;
  bool hasCreateStep = true;  // without one, CurrentIndex holds no entry until first shown
};

// A control's place within its group, or a group's within its parent: left, top.
struct At {
  int x, y;
};
constexpr At at(int x, int y) {
  return {x, y};
}

// A plain edit's width, which has no default.
struct Width {
  int pixels;
};
constexpr Width width(int pixels) {
  return {pixels};
}

// A group's width and height.
struct Extent {
  int width, height;
};
constexpr Extent size(int width, int height) {
  return {width, height};
}

// A spinner's range and the value it starts at: the least unless said otherwise.
struct Range {
  int min, max, position;
  constexpr Range startingAt(int p) const { return {min, max, p}; }
};
constexpr Range range(int min, int max) {
  return {min, max, min};
}

// A group box; `parent` nullptr puts it on the window itself.
GroupRow group(const char* name, const char* caption, At place, Extent extent,
               const char* parent = nullptr);
LabelRow label(const char* name, const char* caption, const char* group, At place);

// The rows windows are made of: an edit called stem + "Edit" with its spinner stem + "Control"
// (a labelled edit is 96 wide; a plain edit has no label and is given its width; either takes 5
// typed characters unless told otherwise), and a check box, 96 wide unless made wider.
ControlRow labelled(const std::string& stem, const char* caption, const char* group, At place,
                    Range spin, const char* field);
ControlRow plain(const std::string& stem, const char* group, At place, Width width, Range spin,
                 const char* field);
ControlRow box(const char* name, const char* caption, const char* group, At place,
               const char* field);

// The rows of a unit's fields, each with the caption and the spinner range that the field guide
// (rules/field_guide.h) gives it, which korvane-rules lists as well; the spinner starts at its
// least value unless the row says otherwise (startingAt).
class GuidedRows {
 public:
  explicit GuidedRows(UnitId unit) : unit_(unit) {}

  ControlRow labelled(const std::string& stem, const char* group, At place,
                      const char* field) const;
  ControlRow plain(const std::string& stem, const char* group, At place, Width width,
                   const char* field) const;
  ControlRow box(const char* name, const char* group, At place, const char* field) const;

 private:
  // The guide's row of the field; a field that the guide lacks is a fault of the tables.
  const FieldGuide& guide(const char* field) const;

  UnitId unit_;
};

// Every window opens with the group "Basics", which holds the two ownership boxes.
inline const GroupRow kBasicsGroup = group("MainInfo", "Basics", at(152, 24), size(193, 153));
inline const GroupRow kOwnershipGroup =
    group("Ownership", "Ownership", at(8, 88), size(177, 57), "MainInfo");
inline ControlRow rebelBox(const GuidedRows& rows) {
  return rows.box("RebelBox", "Ownership", at(8, 16), "Rebel");
}
// The first three rows of "Basics".
inline ControlRow costRow(const GuidedRows& rows) {
  return rows.labelled("Cost", "MainInfo", at(80, 16), "Cost");
}
inline ControlRow maintenanceRow(const GuidedRows& rows) {
  return rows.labelled("Maintenance", "MainInfo", at(80, 40), "Maintenance");
}
inline ControlRow aiValueRow(const GuidedRows& rows) {
  return rows.labelled("AIValue", "MainInfo", at(80, 64), "AIValue");
}
// Where a file has no AI value the row stays, for the look of the window, without a field.
inline ControlRow aiValueRowWithoutField() {
  return labelled("AIValue", "AI &Value", "MainInfo", at(80, 64), range(0, 100), nullptr);
}
inline ControlRow imperialBox(const GuidedRows& rows) {
  return rows.box("ImperialBox", "Ownership", at(8, 32), "Imperial");
}

}  // namespace kvn::ui
