// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The behaviour all editor windows share: a list of entries, a working copy and view fields, field
// commits with validation and the zero guard, Save, Restore and Close, and the unsaved question.
// Each window is this class built from its own EditorTable.

#include <QCheckBox>
#include <QHash>
#include <QPushButton>
#include <cstdint>

#include "gui/editors/editor_context.h"
#include "gui/editors/editor_table.h"
#include "gui/toolkit/entry_list.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/number_edit.h"
#include "gui/toolkit/status_panels.h"
#include "gui/toolkit/up_down.h"
#include "store/entry_model.h"

namespace kvn::ui {

class RecordEditor : public Form {
  Q_OBJECT
 public:
  RecordEditor(const EditorTable& table, EditorContext& context);

  // The operations of every editor window.
  void SelectEntry();
  int SwitchEntry();
  void LoadEntry(int item) { model_.LoadEntry(item); }
  void StoreEntry(int item) { model_.StoreEntry(item); }
  void ShowEntry();
  void StoreCurrent();
  // Restore re-reads the window's rule file from disk, or reverts the entry from the image in
  // memory, as the window's table says.
  void RestoreFromDisk();
  void RevertEntry();
  void CloseEditor();
  // After File > Save, whose images may now hold what another program wrote: the current entry
  // shown again from its image, unless the window holds edits of it not yet stored, which stay.
  void ReshowEntry();
  // The value a field takes for `text`; sets `normalised` to the text the edit then shows.
  std::uint32_t CommitField(const QString& text, std::uint32_t previous, bool zeroGuard,
                            QString& normalised);

  int currentIndex() const { return currentIndex_; }
  bool unsaved() const { return unsaved_; }
  const EntryModel& model() const { return model_; }
  std::uint32_t fieldValue(const char* field) const { return model_.value(model_.field(field)); }
  QString statusText(int panel) const { return status_->text(panel); }
  const EditorTable& table() const { return table_; }

 protected:
  void formActivate() override { SelectEntry(); }

 private:
  struct Bound {
    const ControlRow* row;
    int field;  // -1: none
    NumberEdit* edit = nullptr;
    UpDown* spinner = nullptr;
    QCheckBox* box = nullptr;
  };

  void buildControl(const ControlRow& row, QWidget* parent);
  void showItem(int item);
  void commitEdit(const Bound& b);
  void commitFlag(const Bound& b);
  // Enables the controls of the fields that `item` may change and disables the others.
  void enableFor(int item);
  // "N/A" in the edits of the fields that `item` has no word for, or that it may not change where
  // the row says so.
  void markNotApplicable(int item);
  void askAboutUnsaved();
  void markNotSaved();

  const EditorTable& table_;
  EditorContext& context_;
  EntryModel model_;
  std::uint8_t currentIndex_ = 0;
  bool unsaved_ = false;
  StatusPanels* status_;
  EntryList* list_;
  QHash<QString, QWidget*> groups_;
  std::vector<Bound> controls_;
};

}  // namespace kvn::ui
