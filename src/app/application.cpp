#include "app/application.h"

#include <QApplication>

#include "app/pictures.h"
#include "toolkit/look.h"

namespace kvn::ui {

Application::Application(const std::filesystem::path& prefix)
    : system_(systemAccess(prefix)), data_(*system_.registry, *system_.files) {
  main_ = std::make_unique<TMainWindow>(data_, context_.yesNo);
  zeroWarning_ = std::make_unique<TCMZWindow>();
  context_.zeroWarning = zeroWarning_.get();
  addEditor<TCapShipWindow>(UnitId::CapShips);
  yesNo_ = std::make_unique<TCommonYesNo>();
  context_.yesNo = yesNo_.get();
  addEditor<TFighterWindow>(UnitId::Fighters);
  about_ = std::make_unique<TAboutBox>();
  main_->setAboutBox(about_.get());
  addEditor<TTrooperWindow>(UnitId::Troops);
  addEditor<TSpecOpsWindow>(UnitId::SpecOps);
  addEditor<TFacilityWindow>(UnitId::Structures);
  addEditor<TCharWindow>(UnitId::Characters);
}

Application::~Application() = default;

template <class Window>
Window* Application::addEditor(UnitId unit) {
  auto window = std::make_unique<Window>(context_);
  auto* w = window.get();
  editors_[static_cast<int>(unit)] = w;
  main_->setEditor(unit, w);
  ownedEditors_.push_back(std::move(window));
  return w;
}

int runEditor(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvane-editor"));
  QApplication::setWindowIcon(programIcon());
  // The main window decides when the program ends; closing an editor only hides it.
  QApplication::setQuitOnLastWindowClosed(false);
  applyLook();

  Application editor(defaultPrefix());
  QObject::connect(&editor.mainWindow(), &TMainWindow::ended, &app, [] {
    for (auto* w : QApplication::topLevelWidgets()) w->hide();
    QApplication::quit();
  });
  editor.mainWindow().show();
  return QApplication::exec();
}

}  // namespace kvn::ui
