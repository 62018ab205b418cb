// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/KVNmain.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "gui/app/KVNabout.h"
#include "gui/dialogs/KVNWarning.h"
#include "gui/toolkit/error_report.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/pictures.h"

namespace kvn::ui {

TMainWindow::TMainWindow(RuleDataSet& data, TCommonYesNo* const& yesNo)
    : QMainWindow(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                               Qt::WindowStaysOnTopHint),
      data_(data),
      yesNo_(yesNo) {
  setObjectName("MainWindow");
  setWindowTitle(kAppTitle);
  move(10, 13);

  auto* bar = menuBar();
  bar->setObjectName("MainMainMenu");

  // Qt's menu bar would show a picture in place of the caption, so the three menus go without.
  auto* file = bar->addMenu("&File");
  file->setObjectName("MenuFile");
  file->menuAction()->setObjectName("MenuFile");
  connect(addItem(file, "ReOpen", "Re-Open", 1), &QAction::triggered, this,
          guarded([this] { load(); }));
  connect(addItem(file, "Save", "Save", 2), &QAction::triggered, this, guarded([this] { save(); }));
  connect(addItem(file, "Exit", "Exit", 3), &QAction::triggered, this,
          guarded([this] { ConfirmExit(); }));

  auto* edit = bar->addMenu("&Edit");
  edit->setObjectName("LaunchEditors");
  edit->menuAction()->setObjectName("LaunchEditors");
  const struct {
    UnitId unit;
    const char* name;
    const char* caption;
    int picture;
  } editors[] = {
      {UnitId::CapShips, "CapShips", "&Capital Ships", 8},
      {UnitId::Fighters, "Fighters", "&Fighters", 9},
      {UnitId::Troops, "Troops", "&Troop Regimens", 10},
      {UnitId::SpecOps, "SpecOps", "&Special Forces", 11},
      // Its picture index lies beyond the list, so it is drawn without one.
      {UnitId::Characters, "Majors", "C&haracters", 13},
      {UnitId::Structures, "Structures", "S&tructures", 12},
  };
  for (const auto& e : editors) {
    const int i = static_cast<int>(e.unit);
    editorItems_[i] = addItem(edit, e.name, e.caption, e.picture);
    editorItems_[i]->setEnabled(false);
    connect(editorItems_[i], &QAction::triggered, this,
            guarded([this, unit = e.unit] { editor_(unit).showInFront(); }));
  }

  auto* help = bar->addMenu("Help");
  help->setObjectName("Help");
  help->menuAction()->setObjectName("Help");
  addItem(help, "Contents", "Contents", 5);
  connect(addItem(help, "MenuAbout", "About", 6), &QAction::triggered, this, guarded([this] {
            if (about_) about_->showModal();
          }));

  // The window is just its menu bar.
  setFixedSize(226, bar->sizeHint().height());
  // FormCreate: the rule files are loaded before any editor window exists.
  runGuarded([this] { load(); });
}

QAction* TMainWindow::addItem(QMenu* menu, const char* name, const char* caption, int picture) {
  auto* action = menu->addAction(menuPicture(picture), caption);
  action->setObjectName(name);
  return action;
}

void TMainWindow::setEditors(std::function<Form&(UnitId)> editor) {
  editor_ = std::move(editor);
  for (auto* item : editorItems_) item->setEnabled(true);
}

void TMainWindow::load() {
  data_.LoadAll();
  tellNotice();
}

void TMainWindow::save() {
  data_.SaveAll();
  tellNotice();
  emit saved();
}

// An earlier save into the folder that never finished and was put right on the way: the player
// is told once, in the box that every problem reaches.
void TMainWindow::tellNotice() {
  if (const auto notice = data_.takeNotice()) reportError(QString::fromStdString(*notice));
}

void TMainWindow::ConfirmExit() {
  if (data_.anyModified() &&
      yesNo_->AskYesNo("You did not saved your changes to disk. Do you want to save them now?")) {
    save();
  }
  emit ended();
}

void TMainWindow::closeEvent(QCloseEvent* e) {
  bool ended = false;
  runGuarded([&] {
    ConfirmExit();
    ended = true;
  });
  if (ended) {
    e->accept();
  } else {
    e->ignore();
  }
}

}  // namespace kvn::ui
