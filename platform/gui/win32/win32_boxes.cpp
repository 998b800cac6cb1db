#include "platform/gui/win32/win32_boxes.h"

#include <algorithm>
#include <string>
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

// MessageBox offers only its standard buttons. For the failed-save question it names Yes and No
// by what they do, widened to their text, while the box comes up (the first activation of a dialog
// of this thread after the hook is set); the answers stay IDYES and IDNO.
class ButtonsNamed {
 public:
  ButtonsNamed() { hook_ = SetWindowsHookExW(WH_CBT, &onEvent, nullptr, GetCurrentThreadId()); }
  ~ButtonsNamed() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }
  ButtonsNamed(const ButtonsNamed&) = delete;
  ButtonsNamed& operator=(const ButtonsNamed&) = delete;

 private:
  static LRESULT CALLBACK onEvent(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_ACTIVATE) {
      const auto box = reinterpret_cast<HWND>(w);
      if (GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr) {
        const HHOOK hook = hook_;
        hook_ = nullptr;
        UnhookWindowsHookEx(hook);
        name(box);
      }
    }
    return CallNextHookEx(nullptr, code, w, l);
  }

  // The button's new width: its text in its font and a margin each side, never narrower.
  static int widthFor(HWND button, const std::wstring& text, int width) {
    const HDC dc = GetDC(button);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return std::max(width, static_cast<int>(size.cx) + 2 * kButtonMargin);
  }

  static RECT placeInBox(HWND box, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  static void name(HWND box) {
    const HWND yes = GetDlgItem(box, IDYES);
    const HWND no = GetDlgItem(box, IDNO);
    const RECT yesAt = placeInBox(box, yes);
    const RECT noAt = placeInBox(box, no);
    const int gap = noAt.left - yesAt.right;
    const int height = yesAt.bottom - yesAt.top;
    const std::wstring tryAgain = winapi::widen(kTryAgainCaption);
    const std::wstring closeWithoutSaving = winapi::widen(kCloseWithoutSavingCaption);
    const int yesWidth = widthFor(yes, tryAgain, yesAt.right - yesAt.left);
    const int noWidth = widthFor(no, closeWithoutSaving, noAt.right - noAt.left);
    SetWindowTextW(yes, tryAgain.c_str());
    SetWindowTextW(no, closeWithoutSaving.c_str());
    // Wider where the buttons need it, the same margin each side; then the buttons centred.
    RECT client{};
    GetClientRect(box, &client);
    const int margin = std::min<int>(yesAt.left, client.right - noAt.right);
    const int needed = yesWidth + gap + noWidth + 2 * std::max(margin, kButtonMargin);
    if (needed > client.right) {
      RECT outer{};
      GetWindowRect(box, &outer);
      const int grow = needed - client.right;
      SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                   outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
      GetClientRect(box, &client);
    }
    const int left = (client.right - (yesWidth + gap + noWidth)) / 2;
    MoveWindow(yes, left, yesAt.top, yesWidth, height, TRUE);
    MoveWindow(no, left + yesWidth + gap, noAt.top, noWidth, height, TRUE);
  }

  static constexpr int kButtonMargin = 12;
  static inline HHOOK hook_ = nullptr;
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
  // The text asks the question; the buttons answer it.
  const ButtonsNamed buttons;
  const int answer = MessageBoxW(owner, toBoxText(text).c_str(), winapi::widen(title).c_str(),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1 | kStyle);
  return answer == IDYES ? SaveFailedChoice::TryAgain : SaveFailedChoice::CloseWithoutSaving;
}

}  // namespace qtm614
