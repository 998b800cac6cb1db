#pragma once
// The fixture of the Win32 backend's tests: a Win32 backend installed, and the test windows of
// every control kind (backend_test_form.h) made and shown; what a test reads of a window.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "platform/gui/win32/win32_backend.h"
#include "tests/platform/gui/backend_test_form.h"

namespace qtm614::testing {

class Win32BackendTest : public ::testing::Test {
 protected:
  Win32BackendTest();
  ~Win32BackendTest() override;

  // Makes a form of the layout, runs its creation event and shows it.
  std::unique_ptr<TestForm> makeShownForm(const FormLayout& layout = kTestFormLayout);

  Win32Backend backend_;
  std::unique_ptr<TestForm> form_;
};

// A window's rectangle in its parent's client coordinates (the screen's for a top-level window).
RECT placeOf(HWND window);
// The font a control was given, as it was asked for.
LOGFONTW fontOf(HWND window);
std::wstring textOf(HWND window);

}  // namespace qtm614::testing
