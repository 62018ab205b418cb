#pragma once
// One run of the editor: the rule data set over a Wine prefix and every window, created once in
// start-up order.

#include <filesystem>
#include <memory>

#include "app/KVNabout.h"
#include "app/KVNmain.h"
#include "data/platform.h"
#include "dialogs/KVNWarning.h"
#include "dialogs/KVN_CMZ.h"
#include "editors/KVNcapship.h"
#include "editors/KVNchars.h"
#include "editors/KVNfacility.h"
#include "editors/KVNfighters.h"
#include "editors/KVNspecops.h"
#include "editors/KVNtroops.h"
#include "editors/editor_context.h"

namespace kvn::ui {

class Application {
 public:
  explicit Application(const std::filesystem::path& prefix);
  ~Application();

  RuleDataSet& data() { return data_; }
  TMainWindow& mainWindow() { return *main_; }
  TCommonYesNo& yesNo() { return *yesNo_; }
  TCMZWindow& zeroWarning() { return *zeroWarning_; }
  TAboutBox& aboutBox() { return *about_; }
  RecordEditor* editor(UnitId unit) { return editors_[static_cast<int>(unit)]; }

 private:
  template <class Window>
  Window* addEditor(UnitId unit);

  SystemAccess system_;
  RuleDataSet data_;
  EditorContext context_{data_};
  std::unique_ptr<TMainWindow> main_;
  std::unique_ptr<TCMZWindow> zeroWarning_;
  std::unique_ptr<TCommonYesNo> yesNo_;
  std::unique_ptr<TAboutBox> about_;
  std::vector<std::unique_ptr<RecordEditor>> ownedEditors_;
  std::array<RecordEditor*, 6> editors_{};
};

// Starts the program: the application, its title and look, the windows, the event loop.
int runEditor(int argc, char** argv);

}  // namespace kvn::ui
