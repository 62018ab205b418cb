#pragma once
// Edit > Fighters: the 8 fighters of fightsd.dat.

#include "editors/record_editor.h"

namespace kvn::ui {

const EditorSpec& fighterSpec();

class TFighterWindow : public RecordEditor {
  Q_OBJECT
 public:
  explicit TFighterWindow(EditorContext& context) : RecordEditor(fighterSpec(), context) {}
};

}  // namespace kvn::ui
