// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMetaObject>

#include "gui/toolkit/client_area.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/group_frame.h"
#include "gui/toolkit/number_edit.h"
#include "gui/toolkit/status_panels.h"
#include "gui/toolkit/up_down.h"
#include "rules/number_parse.h"

namespace kvn::ui {

QString spokenText(const QString& caption) {
  QString spoken;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // "&&" stands for a plain ampersand.
    if (caption[i] == u'&' && ++i == caption.size()) break;
    spoken += caption[i];
  }
  return spoken;
}

namespace {

UpDown* spinnerOf(const NumberEdit* edit) {
  for (auto* spinner : edit->parentWidget()->findChildren<UpDown*>(Qt::FindDirectChildrenOnly)) {
    if (spinner->buddy() == edit) return spinner;
  }
  return nullptr;
}

// An edit and the spinner beside it are one spin button: the edit holds the focus and the text,
// the spinner the range, and stepping it is the spin button's action. The spinner itself is left
// out of the tree (Container).
class NumberField : public QAccessibleWidget,
                    public QAccessibleValueInterface,
                    public QAccessibleTextInterface {
 public:
  explicit NumberField(NumberEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    s.editable = edit()->isEnabled() && !edit()->isReadOnly();
    return s;
  }

  // A text that is no number ("N/A") has no value.
  QVariant currentValue() const override {
    if (const auto v = parseInteger(edit()->text().toStdString())) return QVariant::fromValue(*v);
    return {};
  }
  QVariant minimumValue() const override {
    return spinner() ? QVariant(spinner()->minimum()) : QVariant();
  }
  QVariant maximumValue() const override {
    return spinner() ? QVariant(spinner()->maximum()) : QVariant();
  }
  QVariant minimumStepSize() const override { return 1; }

  // Set as the spinner sets it, committed as its click is. Queued: a commit may open a box, which
  // must not run inside the assistive technology's call.
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok || !changeable()) return;
    QMetaObject::invokeMethod(
        spinner(), [s = spinner(), v] { s->moveTo(v); }, Qt::QueuedConnection);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (changeable()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& action) override {
    const int direction = action == increaseAction() ? 1 : action == decreaseAction() ? -1 : 0;
    if (direction == 0) return QAccessibleWidget::doAction(action);
    if (!changeable()) return;
    QMetaObject::invokeMethod(
        spinner(), [s = spinner(), direction] { s->step(direction); }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == increaseAction()) return {QStringLiteral("Up")};
    if (action == decreaseAction()) return {QStringLiteral("Down")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

  // The text as typed, so that a screen reader can echo and review it; Qt's line edit announces
  // its changes itself.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = *start + edit()->selectionLength();
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { edit()->deselect(); }
  void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QString shown = edit()->text();
    const QFontMetrics metrics = edit()->fontMetrics();
    const QRect inside = edit()->contentsRect();
    const int left = inside.left() + metrics.horizontalAdvance(shown.left(offset));
    const QRect glyph(left, inside.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      inside.height());
    return QRect(edit()->mapToGlobal(glyph.topLeft()), glyph.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int end) override { edit()->setCursorPosition(end); }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  NumberEdit* edit() const { return static_cast<NumberEdit*>(widget()); }
  UpDown* spinner() const { return spinnerOf(edit()); }
  bool changeable() const { return spinner() && spinner()->isEnabled() && edit()->isEnabled(); }
};

// A window, a group box or the pane a window scrolls, whose children are its widgets but the
// spinners, each of which is part of its edit's spin button. A window sees its scrolled pane as
// its one child, and the pane its window as its parent: the scroll area between them is only
// the means of showing it.
class Container : public QAccessibleWidget {
 public:
  Container(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  int childCount() const override { return static_cast<int>(shown().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto widgets = shown();
    if (index < 0 || index >= widgets.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(widgets[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    return static_cast<int>(shown().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  QAccessibleInterface* parent() const override {
    if (qobject_cast<const ClientPane*>(widget()))
      return QAccessible::queryAccessibleInterface(widget()->window());
    return QAccessibleWidget::parent();
  }

  QString text(QAccessible::Text t) const override {
    // Qt would name a group box after the label or group around it.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (const auto* g = qobject_cast<const QGroupBox*>(widget())) return spokenText(g->title());
    }
    return QAccessibleWidget::text(t);
  }

 private:
  QList<QWidget*> shown() const {
    QList<QWidget*> widgets;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (auto* area = qobject_cast<ClientArea*>(w)) w = area->widget();
      if (w && !w->isWindow() && !qobject_cast<UpDown*>(w)) widgets.append(w);
    }
    return widgets;
  }
};

// Its name is what its panels show, so that a change of either is announced as a change of the
// status bar's name (StatusPanels::setText).
class StatusBar : public QAccessibleWidget {
 public:
  explicit StatusBar(StatusPanels* panels) : QAccessibleWidget(panels, QAccessible::StatusBar) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const auto* panels = static_cast<const StatusPanels*>(widget());
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
      if (!panels->text(i).isEmpty()) shown << panels->text(i);
    }
    return shown.join(QStringLiteral(", "));
  }
};

QAccessibleInterface* ourWidgets(const QString&, QObject* o) {
  if (auto* edit = qobject_cast<NumberEdit*>(o)) return new NumberField(edit);
  if (auto* group = qobject_cast<GroupFrame*>(o))
    return new Container(group, QAccessible::Grouping);
  if (auto* form = qobject_cast<Form*>(o)) return new Container(form, QAccessible::Window);
  if (auto* panels = qobject_cast<StatusPanels*>(o)) return new StatusBar(panels);
  if (auto* pane = qobject_cast<ClientPane*>(o)) return new Container(pane, QAccessible::Pane);
  return nullptr;
}

}  // namespace

void installAccessibility() {
  QAccessible::installFactory(ourWidgets);
}

}  // namespace kvn::ui
