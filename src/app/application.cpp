#include "app/application.h"

#include <QApplication>

#include "app/pictures.h"
#include "editors/KVNcapship.h"
#include "editors/KVNchars.h"
#include "editors/KVNfacility.h"
#include "editors/KVNfighters.h"
#include "editors/KVNspecops.h"
#include "editors/KVNtroops.h"
#include "toolkit/look.h"

namespace kvn::ui {

Application::Application(const std::filesystem::path& prefix)
    : registry_(prefix), files_(HostPathMapper(prefix)), data_(registry_, files_) {
  data_.keepBackupsIn(userBackupFolder());
  Form::watchActivations();
  main_ = std::make_unique<TMainWindow>(data_, context_.yesNo);
  zeroWarning_ = std::make_unique<TCMZWindow>();
  context_.zeroWarning = zeroWarning_.get();
  yesNo_ = std::make_unique<TCommonYesNo>();
  context_.yesNo = yesNo_.get();
  about_ = std::make_unique<TAboutBox>();
  main_->setAboutBox(about_.get());
  main_->setEditors([this](UnitId unit) -> Form& { return *editor(unit); });
}

Application::~Application() = default;

RecordEditor* Application::editor(UnitId unit) {
  // An editor window's creation reads nothing but its own table, so the window built on its first
  // show is the one that start-up would have built, and a run that never opens it never pays for
  // its controls.
  auto& window = editors_[static_cast<int>(unit)];
  if (!window) {
    switch (unit) {
      case UnitId::CapShips:
        window = std::make_unique<TCapShipWindow>(context_);
        break;
      case UnitId::Fighters:
        window = std::make_unique<TFighterWindow>(context_);
        break;
      case UnitId::Troops:
        window = std::make_unique<TTrooperWindow>(context_);
        break;
      case UnitId::SpecOps:
        window = std::make_unique<TSpecOpsWindow>(context_);
        break;
      case UnitId::Characters:
        window = std::make_unique<TCharWindow>(context_);
        break;
      case UnitId::Structures:
        window = std::make_unique<TFacilityWindow>(context_);
        break;
    }
  }
  return window.get();
}

int runEditor(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvane-editor"));
  QApplication::setWindowIcon(programIcon());
  // The main window decides when the program ends; closing an editor only hides it.
  QApplication::setQuitOnLastWindowClosed(false);
  applyLook();

  Application editor(defaultWinePrefix());
  QObject::connect(&editor.mainWindow(), &TMainWindow::ended, &app, [] {
    for (auto* w : QApplication::topLevelWidgets()) w->hide();
    QApplication::quit();
  });
  editor.mainWindow().show();
  return QApplication::exec();
}

}  // namespace kvn::ui
