// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of the windows, through the interfaces it reads on every
// system (AT-SPI on Linux, UI Automation on Windows): every control a name and role of its own,
// each numeric field one spin button with the range of its spinner, set and stepped as the
// spinner is; windows placed on the screen. (That the status bar's changes are announced needs a
// platform with an accessibility bridge: tests/a11y.)

#include <QAccessible>
#include <QLineEdit>
#include <set>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/on_screen.h"
#include "gui/toolkit/up_down.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

std::vector<QAccessibleInterface*> below(QAccessibleInterface* node) {
  std::vector<QAccessibleInterface*> all{node};
  for (int i = 0; i < node->childCount(); ++i) {
    for (auto* n : below(node->child(i))) all.push_back(n);
  }
  return all;
}

QAccessibleInterface* accessible(QObject* o) {
  return QAccessible::queryAccessibleInterface(o);
}

class AccessibilityTest : public GuiTest {};

TEST_F(AccessibilityTest, EveryControlHasANameAndRoleOfItsOwn) {
  startApplication();
  for (auto id : allUnits()) {
    auto& w = openEditor(id);
    SCOPED_TRACE(w.windowTitle().toStdString());
    auto* window = accessible(&w);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), w.windowTitle());
    std::set<QString> names;
    int statusBars = 0;
    for (auto* n : below(window)) {
      const QString name = n->text(QAccessible::Name);
      EXPECT_FALSE(qobject_cast<ui::UpDown*>(n->object())) << "a spinner beside its spin button";
      EXPECT_NE(n->role(), QAccessible::Client) << "a control without a role of its own";
      statusBars += n->role() == QAccessible::StatusBar;
      if (n->role() == QAccessible::Grouping) {
        EXPECT_FALSE(name.isEmpty()) << "a group without a name";
      }
      if (n->role() != QAccessible::SpinBox && n->role() != QAccessible::CheckBox &&
          n->role() != QAccessible::PushButton && n->role() != QAccessible::List) {
        continue;
      }
      EXPECT_FALSE(name.isEmpty()) << n->object()->objectName().toStdString();
      EXPECT_TRUE(names.insert(name).second) << "two controls called " << name.toStdString();
    }
    EXPECT_EQ(statusBars, 1);
    for (const auto& row : w.table().controls) {
      if (row.spinner.empty()) continue;
      SCOPED_TRACE(row.name);
      auto* field = accessible(find(&w, row.name.c_str()));
      ASSERT_EQ(field->role(), QAccessible::SpinBox);
      auto* value = field->valueInterface();
      ASSERT_NE(value, nullptr);
      auto* spinner = find<ui::UpDown>(&w, row.spinner.c_str());
      EXPECT_EQ(value->minimumValue().toInt(), spinner->minimum());
      EXPECT_EQ(value->maximumValue().toInt(), spinner->maximum());
      EXPECT_EQ(value->minimumStepSize().toInt(), 1);
      const QString shown = find<QLineEdit>(&w, row.name.c_str())->text();
      ASSERT_NE(field->textInterface(), nullptr);
      EXPECT_EQ(field->textInterface()->text(0, field->textInterface()->characterCount()), shown);
      if (shown == "N/A") {
        EXPECT_FALSE(value->currentValue().isValid());
      } else {
        EXPECT_EQ(value->currentValue().toString(), shown);
      }
    }
  }
}

TEST_F(AccessibilityTest, ASpinButtonIsSetAndSteppedAsItsSpinnerIs) {
  startApplication();
  auto& w = openEditor(UnitId::CapShips);
  auto* hull = accessible(find(&w, "HullEdit"));
  const struct {
    const char* what;
    std::function<void()> act;
    std::uint32_t expected;
  } steps[] = {
      {"set", [&] { hull->valueInterface()->setCurrentValue(1200); }, 1200},
      {"stepped up",
       [&] { hull->actionInterface()->doAction(QAccessibleActionInterface::increaseAction()); },
       1201},
      {"stepped down",
       [&] { hull->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction()); },
       1200},
      // Past the spinner's maximum, as the spinner goes no further.
      {"set past the range", [&] { hull->valueInterface()->setCurrentValue(99999); }, 32000},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    settle();
    EXPECT_EQ(w.fieldValue("Hull"), s.expected);
    EXPECT_EQ(hull->valueInterface()->currentValue().toUInt(), s.expected);
    EXPECT_EQ(w.statusText(0), "NOT Saved !");
  }
  // A field locked for the entry takes nothing from the accessibility bus either.
  auto& chars = openEditor(UnitId::Characters);
  auto* cost = accessible(find(&chars, "CostEdit"));
  EXPECT_FALSE(cost->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::increaseAction()));
  cost->valueInterface()->setCurrentValue(7);
  settle();
  EXPECT_EQ(find<QLineEdit>(&chars, "CostEdit")->text(), "N/A");
}

TEST(PlaceOnScreen, WindowsMoveInPastTheEdgesTheyWouldCross) {
  const QRect screen(0, 0, 640, 400);
  const QRect belowAPanel(0, 32, 1280, 768);
  const QMargins frame(1, 10, 1, 1);
  const struct {
    const char* what;
    QRect available;
    QPoint wanted;
    QSize client;
    QPoint expected;
  } cases[] = {
      {"inside", screen, {230, 100}, {300, 200}, {230, 100}},
      {"past the right edge", screen, {500, 100}, {300, 200}, {338, 100}},
      {"past the bottom", screen, {100, 300}, {300, 200}, {100, 189}},
      {"past the top left", screen, {-40, -5}, {300, 200}, {0, 0}},
      {"as large as the screen with its frame", screen, {9, 9}, {638, 389}, {0, 0}},
      {"taller than the screen", screen, {230, 100}, {564, 438}, {0, 0}},
      {"wider than the screen", screen, {230, 0}, {700, 100}, {0, 0}},
      {"past the bottom, below a panel", belowAPanel, {100, 700}, {564, 438}, {100, 351}},
      {"above a panel's lower edge", belowAPanel, {100, 10}, {564, 438}, {100, 32}},
      {"taller than the area below a panel", belowAPanel, {230, 100}, {564, 800}, {0, 32}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::placeWithin(c.available, c.wanted, c.client, frame), c.expected) << c.what;
  }
}

}  // namespace

}  // namespace kvn::test
