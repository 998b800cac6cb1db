#include "platform/gui/win32/win32_boxes.h"

#include <vector>

#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

constexpr UINT kStyle = MB_TASKMODAL | MB_SETFOREGROUND;

// Disables the program's other top-level windows while a box is open; MessageBox disables only
// its owner.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND owner) : owner_(owner) {
    EnumThreadWindows(GetCurrentThreadId(), &disable, reinterpret_cast<LPARAM>(this));
  }
  ~OtherWindowsDisabled() {
    for (const HWND window : disabled_) EnableWindow(window, TRUE);
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK disable(HWND window, LPARAM self) {
    auto* me = reinterpret_cast<OtherWindowsDisabled*>(self);
    if (window != me->owner_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      me->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND owner_;
  std::vector<HWND> disabled_;
};

}  // namespace

std::wstring toBoxText(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return winapi::widen(lines);
}

void showWin32MessageBox(HWND owner, const std::string& title, const std::string& text) {
  OtherWindowsDisabled others(owner);
  MessageBoxW(owner, toBoxText(text).c_str(), winapi::widen(title).c_str(), MB_OK | kStyle);
}

SaveFailedChoice askWin32AfterFailedSave(HWND owner, const std::string& title,
                                         const std::string& text) {
  OtherWindowsDisabled others(owner);
  const std::wstring question = toBoxText(text) + L"\n\nTry again? (No: close without saving)";
  const int answer = MessageBoxW(owner, question.c_str(), winapi::widen(title).c_str(),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1 | kStyle);
  return answer == IDYES ? SaveFailedChoice::TryAgain : SaveFailedChoice::CloseWithoutSaving;
}

}  // namespace qtm614
