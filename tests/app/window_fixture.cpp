#include "window_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gui/executable_folder.h"
#include "platform/tmex/testing/library_reset.h"

void WindowFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qtm614-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  qtm614::overrideExecutableFolder(folder_.string());
  previousBox_ =
      qtm614::installMessageBox([this](const std::string& text) { messages.push_back(text); });
  previousSaveFailedBox_ = qtm614::installSaveFailedBox([this](const std::string& text) {
    saveFailedQuestions.push_back(text);
    if (saveFailedAnswers.empty()) return qtm614::SaveFailedChoice::CloseWithoutSaving;
    const qtm614::SaveFailedChoice answer = saveFailedAnswers.front();
    saveFailedAnswers.pop_front();
    return answer;
  });
  qtm614::tmex::resetLibraryForTests();
}

void WindowFixture::TearDown() {
  destroyWindows();
  qtm614::tmex::resetLibraryForTests();
  qtm614::installSaveFailedBox(std::move(previousSaveFailedBox_));
  qtm614::installMessageBox(std::move(previousBox_));
  qtm614::overrideExecutableFolder(std::nullopt);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void WindowFixture::makeWindows() { windows_ = std::make_unique<ProgramWindows>(); }

void WindowFixture::showWindows() {
  windows_->show();
  QApplication::processEvents();
}

bool WindowFixture::closeMainWindow() {
  // The close box's way: a close request to the native window.
  w().winId();
  return w().windowHandle()->close();
}

void WindowFixture::destroyWindows() {
  windows_.reset();
  // A close of the main window asked the application to exit; run the loop once so that the
  // request is used up and later event loops of this process run normally.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void WindowFixture::writeSettings(const std::string& content) const {
  std::ofstream(settingsPath(), std::ios::binary) << content;
}

std::string WindowFixture::readSettings() const {
  std::ifstream in(settingsPath(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
