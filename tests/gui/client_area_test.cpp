// SPDX-License-Identifier: GPL-3.0-or-later
// A window larger than its screen: as large as the screen allows, its controls scrolled, each
// still where the user, the keyboard and assistive technology find it.

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <set>
#include <utility>

#include "gui/editors/record_editor.h"
#include "gui/toolkit/client_area.h"
#include "gui/toolkit/on_screen.h"
#include "gui_fixture.h"

namespace kvn::test {

namespace {

TEST(ScrolledClient, TakesTheRoomItNeedsAndTheScrollBarsThatCallsFor) {
  const int bar = 10;
  const struct {
    const char* what;
    QSize client;
    QSize room;
    QSize expected;
  } cases[] = {
      {"fits", {300, 200}, {640, 400}, {300, 200}},
      {"fits exactly", {640, 400}, {640, 400}, {640, 400}},
      {"too tall: a bar down its side widens it", {300, 500}, {640, 400}, {310, 400}},
      {"too wide: a bar along its foot heightens it", {700, 200}, {640, 400}, {640, 210}},
      {"too tall, and too wide with the bar down its side", {635, 500}, {640, 400}, {640, 400}},
      {"too wide, and too tall with the bar along its foot", {700, 395}, {640, 400}, {640, 400}},
      {"too large both ways", {900, 900}, {640, 400}, {640, 400}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::scrolledClient(c.client, c.room, bar), c.expected) << c.what;
  }
}

std::vector<std::pair<QAccessible::Role, std::string>> accessibleTree(
    QAccessibleInterface* node, std::vector<QString>& faults) {
  std::vector<std::pair<QAccessible::Role, std::string>> all{
      {node->role(), node->text(QAccessible::Name).toStdString()}};
  for (int i = 0; i < node->childCount(); ++i) {
    auto* child = node->child(i);
    if (child->parent() == nullptr || child->parent()->object() != node->object() ||
        node->indexOfChild(child) != i) {
      faults.push_back(child->object()->objectName() + " is not its parent's child");
    }
    for (auto& n : accessibleTree(child, faults)) {
      if (n.first != QAccessible::Pane) all.push_back(n);
    }
  }
  return all;
}

std::vector<QString> focusChain(QWidget* window) {
  std::vector<QString> chain;
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w->objectName());
  }
  return chain;
}

class ClientAreaTest : public GuiTest {};

TEST_F(ClientAreaTest, AWindowTooLargeScrollsItsControlsAndKeepsThemAsTheyWere) {
  startApplication();
  forEachEditor([this](ui::RecordEditor& w) {
    const QSize client = w.size();
    const QSize room(client.width() / 2, client.height() / 2);
    // A window is fitted as it is shown again.
    w.hide();
    activate(&app().mainWindow());
    std::vector<QString> faults;
    const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&w), faults);
    const auto chain = focusChain(&w);
    std::vector<QString> names;
    for (auto* c : w.findChildren<QWidget*>()) names.push_back(c->objectName());

    ui::fitClient(&w, client, room);
    // Shown without fitting it again to the offscreen screen, which has room enough.
    w.QWidget::setVisible(true);
    activate(&w);
    EXPECT_LE(w.width(), room.width());
    EXPECT_LE(w.height(), room.height());
    for (const auto& name : names) {
      EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name.toStdString();
    }
    EXPECT_EQ(focusChain(&w), chain) << "Tab would walk another order";
    EXPECT_EQ(accessibleTree(QAccessible::queryAccessibleInterface(&w), faults), tree);
    EXPECT_TRUE(faults.empty()) << faults.front().toStdString();

    // The keyboard reaches the control farthest down and right, and Enter there presses Save.
    auto* close = find(&w, "CloseBtn");
    close->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(w.rect().contains(QRect(close->mapTo(&w, QPoint(0, 0)), close->size())))
        << "Close out of sight";
    auto* area =
        qobject_cast<QScrollArea*>(w.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    ASSERT_NE(area, nullptr);
    // The list, taller than the view, shows its first entries when it takes the focus.
    area->ensureVisible(0, 0);
    auto* list = w.findChild<QListWidget*>();
    list->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(w.rect().contains(list->mapTo(&w, QPoint(0, 0)))) << "the list's top out of sight";
    QLineEdit* edit = nullptr;
    for (auto* e : w.findChildren<QLineEdit*>()) {
      if (e->isEnabled() && e->text() != "N/A") edit = e;
    }
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(w.rect().contains(QRect(edit->mapTo(&w, QPoint(0, 0)), edit->size())))
        << edit->objectName().toStdString() << " out of sight";
    typeInto(&w, edit->objectName().toUtf8().constData(),
             QString::number(edit->text().toUInt() + 1));
    pressTab(&w);
    ASSERT_EQ(w.statusText(0), "NOT Saved !");
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(w.statusText(0), "Saved");

    // With room enough again, the window is as large as its controls.
    ui::fitClient(&w, client, client);
    EXPECT_EQ(w.size(), client);
  });
}

}  // namespace

}  // namespace kvn::test
