#pragma once
// A test of the windows: its own executable folder (where the settings file lives), the headless
// toolkit on a virtual clock (boxes recorded and answered), the driver library as at program
// start with its messages reported as the program entry has them reported, and the two windows
// made as the program entry makes them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "platform/clock/virtual_clock.h"
#include "platform/gui/headless/headless_backend.h"
#include "platform/gui/save_failed_box.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_folder.h"

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() : ui(*clock) {}

  void SetUp() override;
  void TearDown() override;

  // Makes both windows (the main window's FormCreate loads the settings file). Not shown.
  void makeWindows();
  // Shows both windows and lets the window messages through, as the message loop would.
  void showWindows();
  // Closes the main window as its close box does; true when the close went through.
  bool closeMainWindow();
  // Destroys both windows (as the end of the program does).
  void destroyWindows();

  Tqtm614f1& w() { return *windows_->main; }
  TReadingsF1& readings() { return *windows_->readings; }

  std::string folder() const { return folder_.pathWithSlash(); }
  std::string settingsPath() const { return folder() + "QTM614ini.txt"; }
  // The settings file with exactly these bytes.
  void writeSettings(const std::string& content) const;
  // The settings file with these lines, each ended by CR LF.
  void writeSettingsLines(const std::vector<std::string>& lines) const;
  std::string readSettings() const;

  // The texts of every message box shown, in order (failed-save questions apart).
  std::vector<std::string> messages() const;
  // The same without the driver library's own boxes: on Windows a vendor port type without the
  // vendor's library adds one of those to a failing session start.
  std::vector<std::string> programMessages() const;
  // The texts of every failed-save question asked, in order.
  std::vector<std::string> saveFailedQuestions() const;
  // The answer to give to the next failed-save question (close without saving once they run out).
  void answerNextSaveFailure(qtm614::SaveFailedChoice choice) { ui.queueSaveFailedAnswer(choice); }

  qtm614::ScopedVirtualClock clock;
  qtm614::HeadlessBackend ui;

 private:
  std::vector<std::string> boxTexts(bool questions) const;

  std::set<std::string> libraryTexts_;
  qtm614::testing::TempFolder folder_{"qtm614-test-"};
  std::unique_ptr<ProgramWindows> windows_;
};

using qtm614::testing::crlfLines;
