/*
 * Gives each test its own process-wide surroundings: SetUp installs the temporary folder, the
 * headless toolkit and the diagnostic hook, and TearDown withdraws them after the windows have
 * gone. A test calls makeWindows before using anything that reaches through windows_. The box
 * readers all filter the one list the headless toolkit records, by question flag and then by
 * library text.
 */
#include "window_fixture.h"

#include "app/diagnostic_boxes.h"
#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/testing/library_reset.h"
#include "tests/support/file_contents.h"

void WindowFixture::SetUp() {
  qtm614::overrideExecutableFolder(folder_.path());
  qtm614::installBackend(&ui);
  qtm614::tmex::resetLibraryForTests();
  installProgramDiagnostics();
  // The library's messages are watched on their way to the program's boxes, so that a test of the
  // program's own boxes can leave them out.
  qtm614::tmex::DiagnosticSink program = qtm614::tmex::setDiagnosticSink({});
  // The sink holds `this`, so TearDown has to replace it before the fixture dies.
  qtm614::tmex::setDiagnosticSink([this, program](const qtm614::tmex::Diagnostic& d) {
    libraryTexts_.emplace(d.text);
    program(d);
  });
}

void WindowFixture::TearDown() {
  // The windows go first, while the toolkit, library and folder they were made with are still
  // installed.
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
  // A failed write marks the test as failed but lets it run on.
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

std::vector<std::string> WindowFixture::programMessages() const {
  std::vector<std::string> texts;
  for (const std::string& text : messages()) {
    // Matching is by whole text, so one library message removes each box with that same text.
    if (libraryTexts_.count(text) == 0) texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> WindowFixture::saveFailedQuestions() const { return boxTexts(true); }
