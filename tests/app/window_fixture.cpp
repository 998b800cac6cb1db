#include "window_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "platform/tmex/testing/library_reset.h"

void WindowFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qtm614-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  qtm614::overrideExecutableFolder(folder_.string());
  qtm614::installBackend(&ui);
  qtm614::tmex::resetLibraryForTests();
}

void WindowFixture::TearDown() {
  destroyWindows();
  qtm614::tmex::resetLibraryForTests();
  qtm614::installBackend(nullptr);
  qtm614::overrideExecutableFolder(std::nullopt);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void WindowFixture::makeWindows() { windows_ = std::make_unique<ProgramWindows>(); }

void WindowFixture::showWindows() {
  windows_->show();
  ui.processMessages();
}

bool WindowFixture::closeMainWindow() { return ui.pressCloseBox(w()) && w().isClosed(); }

void WindowFixture::destroyWindows() { windows_.reset(); }

void WindowFixture::writeSettings(const std::string& content) const {
  std::ofstream(settingsPath(), std::ios::binary) << content;
}

std::string WindowFixture::readSettings() const {
  std::ifstream in(settingsPath(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
