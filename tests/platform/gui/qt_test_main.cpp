// The main of the tests that need a QApplication: offscreen platform, no quitting when a window
// closes, and a failure for every signal or slot connection that Qt could not make.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

namespace {

QtMessageHandler previousHandler = nullptr;

void failOnBadConnection(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string message = text.toStdString();
  if (type == QtWarningMsg && message.find("QObject::connect") != std::string::npos) {
    ADD_FAILURE() << "Qt: " << message;
  }
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  previousHandler = qInstallMessageHandler(failOnBadConnection);
  return RUN_ALL_TESTS();
}
