#pragma once
// A small window of every control kind for the Qt backend's tests, and the fixture that installs
// a Qt backend and makes the window (shown) as the main form.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/memo.h"
#include "platform/gui/qt/qt_backend.h"

namespace qtm614::testing {

extern const FormLayout kTestFormLayout;
// The same rows in a window without border icons that cannot be resized.
extern const FormLayout kFixedFormLayout;

class TestForm : public Form {
 public:
  explicit TestForm(const FormLayout& layout = kTestFormLayout);

  Button* buGo = nullptr;
  EditBox* eText = nullptr;
  Label* laAuto = nullptr;
  Label* laFixed = nullptr;
  Label* laBold = nullptr;
  CheckBox* cbOption = nullptr;
  Memo* meLog = nullptr;
  Memo* mePane = nullptr;
  Timer* tiTick = nullptr;

  // What the handlers saw, in order ("buGoClick", "eTextChange:<text>", "FormClose", ...).
  std::vector<std::string> events;
  int closes = 0;
  int activations = 0;
  CloseAction closeAction = CloseAction::Free;
  // Run by eTextChange after it is recorded (a handler that rewrites the text, for instance).
  std::function<void()> onTextChange;

 private:
  HandlerTable handlers();
};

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
