/*
 * Wraps the native child windows behind buttons, edit boxes, labels and check boxes. The base
 * class creates the window inside the form's window, keeps the peer's address in its user data and
 * registers it with the form; its destructor undoes this. Changes in the neutral control come in
 * through refresh and are written to the window, while the user's actions come in through command
 * and go to the neutral control. Labels and check boxes can also size themselves to their text.
 */
#include "platform/gui/win32/win32_control_peers.h"

#include "platform/gui/form.h"
#include "platform/gui/win32/win32_fonts.h"
#include "platform/gui/win32/win32_form_peer.h"
#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

// Child window ids start above the dialog ids (IDOK, IDCANCEL...) that IsDialogMessage sends for
// Enter and Escape, so that those reach no control.
constexpr int kFirstChildId = 100;
// One count for the controls of all forms, so an id is not used again when a control goes.
int nextChildId = kFirstChildId;

Win32FormPeer* formPeerOf(const Control& control) {
  return dynamic_cast<Win32FormPeer*>(control.form().peer());
}

// The space a check box's square and its gap to the text take.
int checkBoxGlyphWidth() { return GetSystemMetrics(SM_CXMENUCHECK) + 6; }

}  // namespace

std::string windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One place more for the terminating null that GetWindowTextW writes; its result leaves the null
  // out. "abc" has length 3, needs 4 places and is cut back to 3.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got));
  return winapi::narrow(text);
}

Win32ControlPeer::Win32ControlPeer(Control& control, const wchar_t* windowClass,
                                   const std::string& text, DWORD style, DWORD exStyle)
    : control_(control) {
  Win32FormPeer* form = formPeerOf(control);
  const LayoutRow& row = control.row();
  // A negative tabOrder keeps the control out of the Tab sequence.
  if (row.tabOrder >= 0) style |= WS_TABSTOP;
  const Rect& b = control.bounds();
  window_ = CreateWindowExW(exStyle, windowClass, winapi::widen(text).c_str(),
                            WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width, b.height,
                            form != nullptr ? form->window() : nullptr,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextChildId++)),
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Until it is given a font, a control draws in the system font, whose widths would not match
  // those fitToText measures with layoutFont.
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(layoutFont(row.font)), FALSE);
  if (form != nullptr) form->addChild(window_, row.tabOrder);
}

Win32ControlPeer::~Win32ControlPeer() {
  if (window_ == nullptr) return;
  // The order matters: of() must stop finding this peer and the form must drop the handle while
  // the window still exists, since DestroyWindow sends further messages.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (Win32FormPeer* form = formPeerOf(control_)) form->removeChild(window_);
  DestroyWindow(window_);
}

Win32ControlPeer* Win32ControlPeer::of(HWND window) {
  // The user data is a peer's address only in direct children of a form window; in other windows
  // it can hold anything, so the parent is checked before the cast.
  if (window == nullptr || !Win32FormPeer::isFormWindow(GetParent(window))) return nullptr;
  return reinterpret_cast<Win32ControlPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32ControlPeer::refresh(Property what) {
  if (what == Property::Geometry) applyGeometry();
}

void Win32ControlPeer::applyGeometry() {
  const Rect& b = control_.bounds();
  MoveWindow(window_, b.left, b.top, b.width, b.height, TRUE);
}

// Measures only when the row asks for autoSize; otherwise the layout's bounds are applied as they
// are. A text 50 pixels wide with an extra of 19 makes the control 69 wide.
void Win32ControlPeer::fitToText(const std::string& text, int extra, bool fitHeight) {
  if (control_.row().autoSize) {
    const std::wstring wide = winapi::widen(text);
    const HFONT font = layoutFont(control_.row().font);
    Rect bounds = control_.bounds();
    bounds.width = textWidth(font, wide.c_str(), static_cast<int>(wide.size())) + extra;
    // A face taller than the layout's row (Wine's stand-in for the bold System face) would lose
    // its descenders.
    if (fitHeight) bounds.height = lineHeight(font);
    // Stored in the neutral control first, because applyGeometry reads the bounds back from there.
    control_.setBounds(bounds);
  }
  applyGeometry();
}

Win32ButtonPeer::Win32ButtonPeer(Button& button)
    : Win32ControlPeer(button, L"BUTTON", button.caption(), BS_PUSHBUTTON, 0), button_(button) {
  // The window is created enabled, so a button that starts disabled needs this call.
  EnableWindow(window(), button.isEnabled());
}

void Win32ButtonPeer::refresh(Property what) {
  switch (what) {
    case Property::Text:
      SetWindowTextW(window(), winapi::widen(button_.caption()).c_str());
      break;
    case Property::Enabled:
      EnableWindow(window(), button_.isEnabled());
      break;
    default:
      Win32ControlPeer::refresh(what);
  }
}

void Win32ButtonPeer::command(WORD code) {
  if (code == BN_CLICKED) button_.userClick();
}

Win32EditPeer::Win32EditPeer(EditBox& box)
    : Win32ControlPeer(box, L"EDIT", box.text(), ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
      box_(box) {}

void Win32EditPeer::refresh(Property what) {
  if (what != Property::Text) {
    Win32ControlPeer::refresh(what);
    return;
  }
  // The text just typed is already shown; leave it, and the caret, alone.
  if (windowText(window()) == box_.text()) return;
  // SetWindowTextW sends EN_CHANGE before it returns, so command runs inside the call; the flag
  // keeps text set by the program from being taken as typed.
  settingText_ = true;
  SetWindowTextW(window(), winapi::widen(box_.text()).c_str());
  settingText_ = false;
}

void Win32EditPeer::command(WORD code) {
  if (code != EN_CHANGE || settingText_) return;
  // The neutral box fires its change event only if the text became different.
  box_.userTyped(windowText(window()));
}

// SS_NOPREFIX shows an ampersand as itself instead of underlining the letter after it.
Win32LabelPeer::Win32LabelPeer(Label& label)
    : Win32ControlPeer(label, L"STATIC", label.caption(), SS_LEFT | SS_NOPREFIX, 0), label_(label) {
  fitToText(label.caption(), 0, true);
}

void Win32LabelPeer::refresh(Property what) {
  if (what == Property::Text) {
    SetWindowTextW(window(), winapi::widen(label_.caption()).c_str());
    fitToText(label_.caption(), 0, true);
    return;
  }
  Win32ControlPeer::refresh(what);
}

Win32CheckBoxPeer::Win32CheckBoxPeer(CheckBox& box)
    : Win32ControlPeer(box, L"BUTTON", box.caption(), BS_AUTOCHECKBOX, 0), box_(box) {
  SendMessageW(window(), BM_SETCHECK, box.isChecked() ? BST_CHECKED : BST_UNCHECKED, 0);
  // Only the width follows the text, with room for the square added; the height stays the
  // layout's.
  fitToText(box.caption(), checkBoxGlyphWidth(), false);
}

void Win32CheckBoxPeer::refresh(Property what) {
  if (what == Property::Checked) {
    // BM_SETCHECK raises no BN_CLICKED, so setting the mark here does not come back through
    // command and needs no flag like the edit box's.
    SendMessageW(window(), BM_SETCHECK, box_.isChecked() ? BST_CHECKED : BST_UNCHECKED, 0);
    return;
  }
  Win32ControlPeer::refresh(what);
}

void Win32CheckBoxPeer::command(WORD code) {
  if (code != BN_CLICKED) return;
  // The box has toggled itself already; the neutral box takes it, or puts it back.
  box_.userToggled(SendMessageW(window(), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

}  // namespace qtm614
