/*
 * Keeps one Win32 backend installed for a test's lifetime, builds shown forms on it, and reads
 * place, font and text back from the real windows through the Win32 API.
 */
#include "tests/platform/gui/win32/win32_test_form.h"

#include "platform/gui/application.h"

namespace qtm614::testing {

Win32BackendTest::Win32BackendTest() { installBackend(&backend_); }

Win32BackendTest::~Win32BackendTest() {
  // The form goes while the backend is still installed; left to member destruction, it would go
  // after this body.
  form_.reset();
  installBackend(nullptr);
}

std::unique_ptr<TestForm> Win32BackendTest::makeShownForm(const FormLayout& layout) {
  auto form = std::make_unique<TestForm>(layout);
  form->runCreate();
  form->show();
  processMessages();
  return form;
}

RECT placeOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  if (const HWND parent = GetParent(window)) {
    // The RECT is mapped as two POINTs, its opposite corners.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

LOGFONTW fontOf(HWND window) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  GetObjectW(handle, sizeof font, &font);
  return font;
}

std::wstring textOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace qtm614::testing
