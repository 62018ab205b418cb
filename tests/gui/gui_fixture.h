// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the real program on Qt's offscreen platform: a generated Wine prefix, the whole
// application, and helpers that act as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "../core/temp_dir.h"
#include "demo_prefix.h"
#include "gui/app/application.h"
#include "gui/toolkit/error_report.h"

namespace kvn::test {

// Word `word` of entry `entry` in the image of a rule file, as the program holds it in memory.
std::uint32_t imageWord(ui::Application& app, RuleFileId id, int entry, int word);

class GuiTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The application over the prefix as it stands (SetUp writes the demo files first).
  void startApplication();
  ui::Application& app() { return *app_; }

  std::filesystem::path gdata() const { return gdata_; }
  std::vector<std::uint8_t> diskBytes(RuleFileId id) const;
  void writeDiskBytes(RuleFileId id, const std::vector<std::uint8_t>& bytes) const;

  // Edit > (window), as the user chooses it; waits until the window is active.
  ui::RecordEditor& openEditor(UnitId unit);
  // Opens every unit's window in turn, as above, and hands it to `check` under its name's trace.
  void forEachEditor(const std::function<void(ui::RecordEditor& window)>& check);
  void activate(QWidget* w);
  void chooseMenu(const char* actionName);

  template <class T = QWidget>
  T* find(QWidget* window, const char* name) {
    auto* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
  }

  // Focuses the edit, replaces its text by typing, and leaves the focus there.
  void typeInto(QWidget* window, const char* edit, const QString& text);
  // Moves the focus to another control of the same window, as Tab does.
  void pressTab(QWidget* window);
  void clickItem(QWidget* window, const char* list, int item);

  // Answers the next modal box when it appears: `answer` gets the box and clicks in it.
  void whenModal(std::function<void(QWidget* box)> answer);
  void answerYesNo(bool yes);
  void clickButton(QWidget* box, const char* name);
  // The texts of the questions and warnings answered so far.
  QStringList modalTexts;
  QStringList errors;
  // Lets queued window events (activation after a modal box) arrive, as they would for a user.
  void settle();

  TempDir dir_;
  std::filesystem::path prefix_;
  std::filesystem::path gdata_;
  std::unique_ptr<ui::Application> app_;
  std::vector<QPointer<QTimer>> pendingAnswers_;
};

}  // namespace kvn::test
