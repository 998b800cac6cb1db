// The main of the Qt backend's tests: the offscreen platform, Qt started once through the
// toolkit's own entry, and a failure for every connection or tab order that Qt refused.

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "platform/gui/toolkit.h"

namespace {

QtMessageHandler previousHandler = nullptr;

void failOnRefusedWiring(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string message = text.toStdString();
  if (type == QtWarningMsg && (message.find("QObject::connect") != std::string::npos ||
                               message.find("setTabOrder") != std::string::npos)) {
    ADD_FAILURE() << "Qt: " << message;
  }
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  const auto toolkit = qtm614::createToolkitBackend(argc, argv);
  previousHandler = qInstallMessageHandler(failOnRefusedWiring);
  return RUN_ALL_TESTS();
}
