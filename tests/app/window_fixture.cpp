#include "window_fixture.h"

#include "app/diagnostic_boxes.h"
#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "platform/tmex/testing/library_reset.h"
#include "tests/support/file_contents.h"

void WindowFixture::SetUp() {
  qtm614::overrideExecutableFolder(folder_.path());
  qtm614::installBackend(&ui);
  qtm614::tmex::resetLibraryForTests();
  installProgramDiagnostics();
}

void WindowFixture::TearDown() {
  destroyWindows();
  qtm614::tmex::resetLibraryForTests();
  qtm614::tmex::setDiagnosticSink({});
  qtm614::installBackend(nullptr);
  qtm614::overrideExecutableFolder(std::nullopt);
}

void WindowFixture::makeWindows() { windows_ = std::make_unique<ProgramWindows>(); }

void WindowFixture::showWindows() {
  windows_->show();
  ui.processMessages();
}

bool WindowFixture::closeMainWindow() { return ui.pressCloseBox(w()) && w().isClosed(); }

void WindowFixture::destroyWindows() { windows_.reset(); }

void WindowFixture::writeSettings(const std::string& content) const {
  EXPECT_TRUE(qtm614::testing::writeFile(settingsPath(), content)) << settingsPath();
}

void WindowFixture::writeSettingsLines(const std::vector<std::string>& lines) const {
  EXPECT_TRUE(qtm614::testing::writeSettingsFile(settingsPath(), lines)) << settingsPath();
}

std::string WindowFixture::readSettings() const {
  return qtm614::testing::readFile(settingsPath());
}

std::vector<std::string> WindowFixture::boxTexts(bool questions) const {
  std::vector<std::string> texts;
  for (const auto& box : ui.boxes()) {
    if (box.question == questions) texts.push_back(box.text);
  }
  return texts;
}

std::vector<std::string> WindowFixture::messages() const { return boxTexts(false); }

std::vector<std::string> WindowFixture::saveFailedQuestions() const { return boxTexts(true); }
