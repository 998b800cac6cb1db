// The main of the tests that need a QApplication: offscreen platform, no quitting when a window
// closes, a failure for every signal or slot connection that Qt could not make, and a fresh event
// loop for every test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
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

// Closing a main window asks the application to exit, which makes every later event loop of the
// process return at once. After each test the request is used up by one short run of the loop.
class UseUpExitRequests : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  previousHandler = qInstallMessageHandler(failOnBadConnection);
  ::testing::UnitTest::GetInstance()->listeners().Append(new UseUpExitRequests);
  return RUN_ALL_TESTS();
}
