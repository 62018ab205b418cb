#pragma once
// Edit > Troop Regimens: the 10 troop regiments of troopsd.dat.

#include "editors/record_editor.h"

namespace kvn::ui {

const EditorSpec& trooperSpec();

class TTrooperWindow : public RecordEditor {
  Q_OBJECT
 public:
  explicit TTrooperWindow(EditorContext& context) : RecordEditor(trooperSpec(), context) {}
};

}  // namespace kvn::ui
