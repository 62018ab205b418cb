// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: nothing but a menu bar that reloads, saves and ends, shows the editors and the
// About box.

#include <QMainWindow>
#include <array>
#include <functional>

#include "rules/units.h"
#include "store/rule_data_set.h"

class QAction;

namespace kvn::ui {

class Form;
class TAboutBox;
class TCommonYesNo;

class TMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Creating the window loads the rule files; an error there goes to the error report.
  TMainWindow(RuleDataSet& data, TCommonYesNo* const& yesNo);

  // Gives the Edit menu the editor window of each unit, which may be built when it is asked for.
  void setEditors(std::function<Form&(UnitId)> editor);
  void setAboutBox(TAboutBox* about) { about_ = about; }

  // Asks about unwritten changes, writes them on Yes, and ends the program. A failing save
  // abandons the exit.
  void ConfirmExit();

 signals:
  void ended();
  // The rule files were written; the images may now hold entries that another program wrote.
  void saved();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QAction* addItem(QMenu* menu, const char* name, const char* caption, int picture);
  void load();
  void save();
  void tellNotice();

  RuleDataSet& data_;
  TCommonYesNo* const& yesNo_;
  TAboutBox* about_ = nullptr;
  std::array<QAction*, kUnitCount> editorItems_{};
  std::function<Form&(UnitId)> editor_;
};

}  // namespace kvn::ui
