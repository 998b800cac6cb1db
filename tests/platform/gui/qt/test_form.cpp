/*
 * Installs a Qt backend for the life of each test and makes forms that have run their creation
 * event, been shown and had one round of event processing before a test looks at them.
 */
#include "tests/platform/gui/qt/test_form.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/gui/application.h"

namespace qtm614::testing {

int QtBackendTest::argc_ = 0;

QtBackendTest::QtBackendTest() { installBackend(&backend_); }

QtBackendTest::~QtBackendTest() {
  // The form goes first, while the backend is still installed.
  form_.reset();
  // Deferred deletions and posted events of this test go before the next one.
  QCoreApplication::processEvents();
  installBackend(nullptr);
}

int QtBackendTest::runGuardedMessageLoop() {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  return runMessageLoop();
}

std::unique_ptr<TestForm> QtBackendTest::makeShownForm(const FormLayout& layout) {
  auto form = std::make_unique<TestForm>(layout);
  form->runCreate();
  form->show();
  QCoreApplication::processEvents();
  return form;
}

}  // namespace qtm614::testing
