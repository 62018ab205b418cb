// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "base/enum_table.h"
#include "gui/editors/KVNcapship.h"
#include "gui/editors/KVNchars.h"
#include "gui/editors/KVNfacility.h"
#include "gui/editors/KVNfighters.h"
#include "gui/editors/KVNspecops.h"
#include "gui/editors/KVNtroops.h"
#include "gui/toolkit/accessibility.h"
#include "gui/toolkit/look.h"
#include "gui/toolkit/on_screen.h"
#include "gui/toolkit/pictures.h"
#include "platform/prefix_search.h"
#include "version.h"

namespace kvn::ui {

namespace {

// The save waits on the GUI thread: a korvane-rules that holds the folder's lock and was stopped
// (Ctrl+Z in a terminal, a debugger, a hung script) would freeze the editor for good, and the
// user would kill it and lose the unsaved edits. korvane-rules holds the lock for a moment; this
// is long enough for it to finish and short enough for a user to wait.
constexpr std::chrono::seconds kSaveLockPatience(5);

template <class Window>
std::unique_ptr<RecordEditor> build(EditorContext& context) {
  return std::make_unique<Window>(context);
}

struct EditorWindow {
  UnitId unit;
  std::unique_ptr<RecordEditor> (*build)(EditorContext&);
};

// Each kind of unit's editor window, indexed by its id.
constexpr EditorWindow kEditorWindows[] = {
    {UnitId::CapShips, build<TCapShipWindow>}, {UnitId::Fighters, build<TFighterWindow>},
    {UnitId::Troops, build<TTrooperWindow>},   {UnitId::SpecOps, build<TSpecOpsWindow>},
    {UnitId::Characters, build<TCharWindow>},  {UnitId::Structures, build<TFacilityWindow>},
};
static_assert(linedUpWithEnum(kEditorWindows, &EditorWindow::unit, kUnitCount));

}  // namespace

Application::Application(const std::filesystem::path& prefix) : Application(systemAccess(prefix)) {}

Application::Application(SystemAccess system)
    : system_(std::move(system)), data_(*system_.registry, *system_.files) {
  data_.keepBackupsIn(userBackupFolder());
  data_.backups()->setTakenBy("a save of korvane-editor");
  data_.limitLockWait(kSaveLockPatience);
  Form::watchActivations();
  installAccessibility();
  keepWindowsOnScreen();
  main_ = std::make_unique<TMainWindow>(data_, context_.yesNo);
  zeroWarning_ = std::make_unique<TCMZWindow>();
  context_.zeroWarning = zeroWarning_.get();
  yesNo_ = std::make_unique<TCommonYesNo>();
  context_.yesNo = yesNo_.get();
  about_ = std::make_unique<TAboutBox>();
  main_->setAboutBox(about_.get());
  main_->setEditors([this](UnitId unit) -> Form& { return *editor(unit); });
  QObject::connect(main_.get(), &TMainWindow::saved, [this] {
    for (auto& window : editors_) {
      if (window) window->ReshowEntry();
    }
  });
}

Application::~Application() = default;

RecordEditor* Application::editor(UnitId unit) {
  // An editor window's creation reads nothing but its own table, so the window built on its first
  // show is the one that start-up would have built, and a run that never opens it never pays for
  // its controls.
  auto& window = editors_[static_cast<int>(unit)];
  if (!window) window = kEditorWindows[static_cast<int>(unit)].build(context_);
  return window.get();
}

namespace {

struct CommandLine {
  CommandLine() {
    if constexpr (kWinePrefixes) {
      parser.setApplicationDescription(QStringLiteral(
          "Edits the rule files of Korvane. Without --prefix the game is looked for in "
          "$WINEPREFIX, else in ~/.wine, else in the Wine prefixes that game launchers keep "
          "(korvane-rules locate --all lists them)."));
      parser.addOption(prefix);
    } else {
      parser.setApplicationDescription(QStringLiteral(
          "Edits the rule files of Korvane, found through the game's installation record in the "
          "registry."));
    }
  }
  QCommandLineParser parser;
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption prefix{QStringLiteral("prefix"),
                                  QStringLiteral("The Wine prefix that holds the game."),
                                  QStringLiteral("DIR")};
};

}  // namespace

int runEditor(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("korvane-editor"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
  // --help and --version answer before the GUI starts, so that they need no display. The rest
  // is read once the GUI has taken its own options (-platform, -style) off the command line.
  if (argc > 1) {
    const QCoreApplication early(argc, argv);
    CommandLine line;
    line.parser.parse(QCoreApplication::arguments());
    if (line.parser.isSet(line.help)) line.parser.showHelp();
    if (line.parser.isSet(line.version)) line.parser.showVersion();
  }

  QApplication app(argc, argv);
  CommandLine line;
  line.parser.process(app);
  std::optional<std::filesystem::path> given;
  if constexpr (kWinePrefixes) {
    if (line.parser.isSet(line.prefix)) given = line.parser.value(line.prefix).toStdString();
  }

  QApplication::setWindowIcon(programIcon());
  // The main window decides when the program ends; closing an editor only hides it.
  QApplication::setQuitOnLastWindowClosed(false);
  applyLook();

  Application editor(findGamePrefix(given, SearchDepth::UntilFound).prefix);
  QObject::connect(&editor.mainWindow(), &TMainWindow::ended, &app, [] {
    for (auto* w : QApplication::topLevelWidgets()) w->hide();
    QApplication::quit();
  });
  editor.mainWindow().show();
  return QApplication::exec();
}

}  // namespace kvn::ui
