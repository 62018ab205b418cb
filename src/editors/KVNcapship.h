#pragma once
// Edit > Capital Ships: the 30 capital ships of capshpsd.dat.

#include "editors/record_editor.h"

namespace kvn::ui {

const EditorSpec& capShipSpec();

class TCapShipWindow : public RecordEditor {
  Q_OBJECT
 public:
  explicit TCapShipWindow(EditorContext& context) : RecordEditor(capShipSpec(), context) {}
};

}  // namespace kvn::ui
