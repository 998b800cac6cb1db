#pragma once
// The fixture of the Qt backend's tests: a Qt backend installed, and the test window of every
// control kind (backend_test_form.h) made, shown, as the main form.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/qt/qt_backend.h"
#include "tests/platform/gui/backend_test_form.h"

namespace qtm614::testing {

// The Qt widget that shows control, as the type the test expects.
template <class W>
W& widgetOf(const Control& control) {
  auto* widget = dynamic_cast<W*>(qtWidget(control));
  if (widget == nullptr) throw std::logic_error("no such peer widget: " + control.name());
  return *widget;
}

class QtBackendTest : public ::testing::Test {
 protected:
  QtBackendTest();
  ~QtBackendTest() override;

  // Makes a form of the layout, runs its creation event and shows it.
  std::unique_ptr<TestForm> makeShownForm(const FormLayout& layout = kTestFormLayout);
  QWidget& windowOf(const Form& form) { return *qtWindow(form); }
  // runMessageLoop(), where a loop that never ends fails with status 99 instead of hanging.
  int runGuardedMessageLoop();

  static int argc_;
  QtBackend backend_{argc_, nullptr};
  std::unique_ptr<TestForm> form_;
};

}  // namespace qtm614::testing
