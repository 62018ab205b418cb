// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the editor: the rule data set over a Wine prefix, the main window and the dialogs,
// and the editor windows, each built the first time it is asked for.

#include <array>
#include <filesystem>
#include <memory>

#include "gui/app/KVNabout.h"
#include "gui/app/KVNmain.h"
#include "gui/dialogs/KVNWarning.h"
#include "gui/dialogs/KVN_CMZ.h"
#include "gui/editors/editor_context.h"
#include "gui/editors/record_editor.h"
#include "platform/platform.h"

namespace kvn::ui {

class Application {
 public:
  // The game as found in the Wine prefix `prefix`, or on Windows in the system's registry.
  explicit Application(const std::filesystem::path& prefix);
  // The game as found through `system`'s registry and read through its file steps.
  explicit Application(SystemAccess system);
  ~Application();

  RuleDataSet& data() { return data_; }
  TMainWindow& mainWindow() { return *main_; }
  TCommonYesNo& yesNo() { return *yesNo_; }
  TCMZWindow& zeroWarning() { return *zeroWarning_; }
  TAboutBox& aboutBox() { return *about_; }
  // The unit's editor window, built on the first call.
  RecordEditor* editor(UnitId unit);

 private:
  SystemAccess system_;
  RuleDataSet data_;
  EditorContext context_{data_};
  std::unique_ptr<TMainWindow> main_;
  std::unique_ptr<TCMZWindow> zeroWarning_;
  std::unique_ptr<TCommonYesNo> yesNo_;
  std::unique_ptr<TAboutBox> about_;
  std::array<std::unique_ptr<RecordEditor>, kUnitCount> editors_;
};

// Starts the program: the application, its title and look, the windows, the event loop.
int runEditor(int argc, char** argv);

}  // namespace kvn::ui
