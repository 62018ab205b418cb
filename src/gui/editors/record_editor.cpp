// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editors/record_editor.h"

#include <QLabel>
#include <cstdlib>
#include <string_view>

#include "base/errors.h"
#include "gui/dialogs/KVNWarning.h"
#include "gui/dialogs/KVN_CMZ.h"
#include "gui/toolkit/accessibility.h"
#include "gui/toolkit/error_report.h"
#include "gui/toolkit/group_frame.h"
#include "gui/toolkit/pictures.h"
#include "gui/toolkit/reading_order.h"
#include "rules/number_parse.h"

namespace kvn::ui {

namespace {

const QString kSaved = QStringLiteral("Saved");
const QString kNotSaved = QStringLiteral("NOT Saved !");
const QString kNotApplicable = QStringLiteral("N/A");

// A control without a caption is named after the labels that head its row (to its left, at its
// height) and its column (above it, at its left edge) in its group: "Fore T-Lasers".
QString headingsOf(const ControlRow& row, const std::vector<LabelRow>& labels) {
  const LabelRow* rowHead = nullptr;
  const LabelRow* columnHead = nullptr;
  for (const auto& l : labels) {
    if (std::string_view(l.group) != row.group) continue;
    if (l.x < row.x && std::abs(l.y - row.y) < 8 && (!rowHead || l.x > rowHead->x)) rowHead = &l;
    if (l.y < row.y && std::abs(l.x - row.x) < 8 && (!columnHead || l.y > columnHead->y))
      columnHead = &l;
  }
  QStringList words;
  for (const auto* head : {rowHead, columnHead}) {
    if (head) words << spokenText(QString::fromUtf8(head->caption));
  }
  return words.join(u' ');
}

}  // namespace

RecordEditor::RecordEditor(const EditorTable& table, EditorContext& context)
    : Form(table.formName, table.caption, table.client),
      table_(table),
      context_(context),
      model_(context.data, unitOf(table.unit)) {
  move(table.place);
  setWindowIcon(menuPicture(table.picture));

  status_ = new StatusPanels(this, table.statusName);
  list_ = new EntryList(this, table.listName);
  list_->setGeometry(0, 19, 150, table.client.height() - 19);
  list_->setAccessibleName(QString::fromUtf8(table.listSpoken));
  const auto& unit = model_.unit();
  for (int i = 1; i <= unit.itemCount(); ++i)
    list_->addEntry(QString::fromStdString(unit.listText(i)));
  connect(list_, &EntryList::entryClicked, this, guarded([this] { SelectEntry(); }));

  for (const auto& g : table.groups) {
    auto* box = new GroupFrame(g.caption, g.parent ? groups_.value(g.parent) : this);
    box->setObjectName(g.name);
    box->setGeometry(g.x, g.y, g.width, g.height);
    groups_.insert(g.name, box);
  }
  for (const auto& l : table.labels) {
    auto* label = new QLabel(l.caption, groups_.value(l.group));
    label->setObjectName(l.name);
    label->move(l.x, l.y);
    label->adjustSize();
    if (l.over > 0) label->move(l.x + (l.over - label->width()) / 2, l.y);
  }
  controls_.reserve(table.controls.size());
  for (const auto& row : table.controls) buildControl(row, groups_.value(row.group));

  const struct {
    const char* name;
    const char* caption;
    void (RecordEditor::*run)();
  } buttons[] = {{"Save", "Save", &RecordEditor::StoreCurrent},
                 {"Restore", "Restore",
                  table.restore == RestoreMode::FromDisk ? &RecordEditor::RestoreFromDisk
                                                         : &RecordEditor::RevertEntry},
                 {"CloseBtn", "Close", &RecordEditor::CloseEditor}};
  int top = table.saveTop;
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    button->setGeometry(352, top, 75, 25);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, guarded([this, run = b.run] { (this->*run)(); }));
    if (top == table.saveTop) setDefaultButton(button);
    top += 32;
  }

  tabAsRead(this);
  if (table.hasCreateStep) currentIndex_ = 1;
}

// The one place where a row of the table becomes widgets.
void RecordEditor::buildControl(const ControlRow& row, QWidget* parent) {
  Bound b{&row, row.field ? model_.field(row.field) : -1};
  // Until an entry is shown, a field's controls are enabled when some entry may change it.
  const bool editable = b.field >= 0 ? model_.unit().editableAnywhere(b.field) : row.editEnabled;
  if (row.type == ControlType::Box) {
    b.box = new QCheckBox(row.caption, parent);
    b.box->setObjectName(QString::fromStdString(row.name));
    b.box->setGeometry(row.x, row.y, row.width, 17);
    b.box->setEnabled(editable);
  } else {
    b.edit = new NumberEdit(parent);
    b.edit->setObjectName(QString::fromStdString(row.name));
    b.edit->setGeometry(row.x, row.y, row.width, 21);
    b.edit->setTypedLimit(row.limit);
    b.edit->setText(QString::number(row.position));
    b.edit->setEnabled(editable);
    if (row.caption) b.edit->addCaption(row.caption);
    b.spinner = new UpDown(b.edit, row.min, row.max, row.position);
    b.spinner->setObjectName(QString::fromStdString(row.spinner));
    b.spinner->setEnabled(b.field >= 0 ? editable : row.spinnerEnabled);
  }
  // Qt would name a control without a label of its own after its group.
  const QString spoken = !row.spoken.empty() ? QString::fromStdString(row.spoken)
                         : row.caption       ? QString::fromUtf8(row.caption)
                                             : headingsOf(row, table_.labels);
  (b.box ? static_cast<QWidget*>(b.box) : b.edit)->setAccessibleName(spokenText(spoken));
  controls_.push_back(b);
  if (!row.handlers || b.field < 0) return;
  // Bound entries live in controls_, which is reserved up front and never grows past it.
  const Bound& bound = controls_.back();
  if (bound.box) {
    connect(bound.box, &QCheckBox::toggled, this, guarded([this, &bound] { commitFlag(bound); }));
  } else {
    auto commit = guarded([this, &bound] { commitEdit(bound); });
    connect(bound.edit, &NumberEdit::exited, this, commit);
    connect(bound.spinner, &UpDown::clicked, this, commit);
  }
}

void RecordEditor::askAboutUnsaved() {
  if (!unsaved_) return;
  const QString item = list_->item(currentIndex_ - 1)->text();
  if (context_.yesNo->AskYesNo("The Data for \"" + item +
                               "\" has changed. Do you want to save it?")) {
    StoreEntry(currentIndex_);
  }
  unsaved_ = false;
}

void RecordEditor::SelectEntry() {
  askAboutUnsaved();
  currentIndex_ = static_cast<std::uint8_t>(SwitchEntry());
}

int RecordEditor::SwitchEntry() {
  int item = 1;
  if (list_->currentRow() < 0) {
    list_->setCurrentRow(0);
  } else {
    item = list_->currentRow() + 1;
  }
  if (item > 255) throw RangeError();
  showItem(item);
  return item;
}

void RecordEditor::showItem(int item) {
  if (table_.enableBeforeLoad) enableFor(item);
  LoadEntry(item);
  ShowEntry();
  if (!table_.enableBeforeLoad) enableFor(item);
  markNotApplicable(item);
  unsaved_ = false;
  status_->setText(0, kSaved);
  status_->setText(1, list_->item(item - 1)->text());
}

void RecordEditor::ReshowEntry() {
  // A window that has shown no entry yet loads one at its first activation.
  if (unsaved_ || list_->currentRow() < 0) return;
  // Text typed into an edit counts only when the focus leaves it, which may still come.
  for (const auto& b : controls_) {
    if (b.edit && b.edit->isModified()) return;
  }
  showItem(currentIndex_);
}

void RecordEditor::ShowEntry() {
  for (const auto& b : controls_) {
    if (b.row->show == ShowAs::NotApplicable) b.edit->setText(kNotApplicable);
    if (b.row->show != ShowAs::Value || b.field < 0) continue;
    const auto value = model_.value(b.field);
    if (b.box) {
      // A box whose state changes runs its click handler, exactly as a click of the user does.
      b.box->setChecked(value != 0);
    } else {
      b.edit->setText(QString::number(value));
    }
  }
}

void RecordEditor::StoreCurrent() {
  StoreEntry(currentIndex_);
  unsaved_ = false;
  status_->setText(0, kSaved);
}

void RecordEditor::RestoreFromDisk() {
  const auto& unit = model_.unit();
  if (const auto at = unit.locate(currentIndex_))
    context_.data.ReloadFile(unit.parts[at->part].file);
  RevertEntry();
}

void RecordEditor::RevertEntry() {
  LoadEntry(currentIndex_);
  unsaved_ = false;
  ShowEntry();
}

void RecordEditor::CloseEditor() {
  askAboutUnsaved();
  hide();
}

std::uint32_t RecordEditor::CommitField(const QString& text, std::uint32_t previous, bool zeroGuard,
                                        QString& normalised) {
  std::uint32_t v = kvn::fieldValue(text.toStdString(), previous);
  if (zeroGuard && v == 0) {
    context_.zeroWarning->ShowZeroWarning();
    v = previous;
  }
  normalised = QString::number(v);
  if (v != previous) unsaved_ = true;
  markNotSaved();
  return v;
}

void RecordEditor::commitEdit(const Bound& b) {
  QString normalised;
  const auto v = CommitField(b.edit->text(), model_.value(b.field),
                             model_.unit().zeroGuarded(b.field), normalised);
  model_.setValue(b.field, v);
  b.edit->setText(normalised);
}

void RecordEditor::commitFlag(const Bound& b) {
  model_.setValue(b.field, b.box->isChecked() ? 1 : 0);
  unsaved_ = true;
  markNotSaved();
}

void RecordEditor::markNotSaved() {
  status_->setText(0, kNotSaved);
}

void RecordEditor::enableFor(int item) {
  for (const auto& b : controls_) {
    if (b.field < 0) continue;
    const bool editable = model_.unit().access(item, b.field) == Access::Edit;
    for (QWidget* w : {static_cast<QWidget*>(b.edit), static_cast<QWidget*>(b.spinner),
                       static_cast<QWidget*>(b.box)}) {
      if (w) w->setEnabled(editable);
    }
  }
}

void RecordEditor::markNotApplicable(int item) {
  for (const auto& b : controls_) {
    if (!b.edit || b.field < 0) continue;
    const Access access = model_.unit().access(item, b.field);
    if (access == Access::None || (access == Access::ReadOnly && b.row->lockedShowsNotApplicable)) {
      b.edit->setText(kNotApplicable);
    }
  }
}

}  // namespace kvn::ui
