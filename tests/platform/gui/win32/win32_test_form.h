#pragma once
// A small window of every control kind for the Win32 backend's tests, a second one styled as the
// readings window, and the fixture that installs a Win32 backend.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/memo.h"
#include "platform/gui/win32/win32_backend.h"

namespace qtm614::testing {

extern const FormLayout kWin32TestLayout;
// One memo in a window without border icons, as the readings window is.
extern const FormLayout kWin32ReadingsLikeLayout;

class Win32TestForm : public Form {
 public:
  explicit Win32TestForm(const FormLayout& layout = kWin32TestLayout);

  Button* buGo = nullptr;
  EditBox* eText = nullptr;
  Label* laBold = nullptr;
  CheckBox* cbOption = nullptr;
  Memo* meLog = nullptr;
  Timer* tiTick = nullptr;

  // What the handlers saw, in order ("buGoClick", "eTextChange:<text>", "FormClose", ...).
  std::vector<std::string> events;
  // Run by the named handler after it is recorded.
  std::map<std::string, std::function<void()>> then;

 private:
  HandlerTable handlers();
  EventHandler record(const std::string& name, std::function<std::string()> detail = {});
};

class Win32BackendTest : public ::testing::Test {
 protected:
  Win32BackendTest();
  ~Win32BackendTest() override;

  // Makes a form of the layout, runs its creation event and shows it.
  std::unique_ptr<Win32TestForm> makeShownForm(const FormLayout& layout = kWin32TestLayout);

  Win32Backend backend_;
  std::unique_ptr<Win32TestForm> form_;
};

// A window's rectangle in its parent's client coordinates (the screen's for a top-level window).
RECT placeOf(HWND window);
// The font a control was given, as it was asked for.
LOGFONTW fontOf(HWND window);
std::wstring textOf(HWND window);

}  // namespace qtm614::testing
