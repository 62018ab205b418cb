// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <cstdlib>
#include <fstream>

#include "../core/scoped_env.h"

namespace kvn::test {

std::uint32_t imageWord(ui::Application& app, RuleFileId id, int entry, int word) {
  std::uint32_t words[64];
  const auto& f = app.data().file(id);
  f.readEntry(entry, std::span(words, f.shape().wordsPerEntry));
  return words[word];
}

// The installation the tests start from holds the odd values of the game's files (flag words of
// 2 and 4294967295, numbers beyond the spinners' limits), which the windows must show as set and
// store in their normal form.
const demo::DemoOptions kGuiDemo{.oddValues = true};

void GuiTest::SetUp() {
  // A save keeps a backup in the user's data folder: here one of the test's own.
  setUserDataFolder(dir_.path() / "data-home");
  prefix_ = dir_.path() / "prefix";
  // Windows has no Wine prefixes: there the installation is a folder alone.
  gdata_ = kWinePrefixes ? demo::writeDemoPrefix(prefix_, kGuiDemo)
                         : demo::writeDemoRuleFiles(dir_.path() / "install" / "gdata", kGuiDemo);
  ui::setErrorPresenter([this](const QString& text) { errors << text; });
}

void GuiTest::TearDown() {
  for (auto& t : pendingAnswers_) {
    if (t && t->isActive()) ADD_FAILURE() << "a modal box was expected but never came";
    delete t;
  }
  app_.reset();
  ui::setErrorPresenter({});
  QApplication::processEvents();
}

namespace {

// The installer's record alone, naming `folder`: Windows has no prefix whose system.reg could hold
// it, and the tests leave the system's own registry alone.
class InstallRecord : public Registry {
 public:
  explicit InstallRecord(const std::filesystem::path& folder) {
    const auto text = folder.u8string();
    folder_.assign(text.begin(), text.end());
  }
  std::optional<RegistryValue> machineValue(std::string_view key,
                                            std::string_view name) const override {
    if (key != kInstallKey || name != kInstallValue) return {};
    return RegistryValue{RegistryValue::Type::String, folder_, std::string(key)};
  }

 private:
  std::string folder_;
};

}  // namespace

void GuiTest::startApplication() {
  if constexpr (kWinePrefixes) {
    app_ = std::make_unique<ui::Application>(prefix_);
  } else {
    SystemAccess system = systemAccess({});
    system.registry = std::make_unique<InstallRecord>(gdata_.parent_path());
    app_ = std::make_unique<ui::Application>(std::move(system));
  }
}

std::vector<std::uint8_t> GuiTest::diskBytes(RuleFileId id) const {
  std::ifstream in(gdata_ / shapeOf(id).name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void GuiTest::writeDiskBytes(RuleFileId id, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(gdata_ / shapeOf(id).name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void GuiTest::activate(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
}

void GuiTest::chooseMenu(const char* actionName) {
  auto* action = app().mainWindow().findChild<QAction*>(actionName);
  ASSERT_NE(action, nullptr) << actionName;
  ASSERT_TRUE(action->isEnabled()) << actionName;
  action->trigger();
}

ui::RecordEditor& GuiTest::openEditor(UnitId unit) {
  if (!app().mainWindow().isVisible()) activate(&app().mainWindow());
  auto* editor = app().editor(unit);
  EXPECT_NE(editor, nullptr);
  const char* items[] = {"CapShips", "Fighters", "Troops", "SpecOps", "Majors", "Structures"};
  chooseMenu(items[static_cast<int>(unit)]);
  EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
  return *editor;
}

void GuiTest::forEachEditor(const std::function<void(ui::RecordEditor& window)>& check) {
  for (auto unit : allUnits()) {
    SCOPED_TRACE(app().editor(unit)->objectName().toStdString());
    check(openEditor(unit));
  }
}

void GuiTest::settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void GuiTest::typeInto(QWidget* window, const char* name, const QString& text) {
  settle();
  auto* edit = find<QLineEdit>(window, name);
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void GuiTest::pressTab(QWidget* window) {
  settle();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
}

void GuiTest::clickItem(QWidget* window, const char* name, int item) {
  settle();
  auto* list = find<QListWidget>(window, name);
  const QRect r = list->visualItemRect(list->item(item - 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void GuiTest::whenModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  pendingAnswers_.emplace_back(timer);
  QObject::connect(timer, &QTimer::timeout, [this, timer, answer] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    timer->stop();
    QStringList texts;
    for (auto* label : box->findChildren<QLabel*>()) texts << label->text();
    modalTexts << texts.join(' ');
    answer(box);
  });
  timer->start();
}

void GuiTest::answerYesNo(bool yes) {
  whenModal([this, yes](QWidget* box) { clickButton(box, yes ? "OKBtn" : "CancelBtn"); });
}

void GuiTest::clickButton(QWidget* box, const char* name) {
  auto* b = box->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace kvn::test
