#include "platform/gui/win32/win32_form_peer.h"

#include <algorithm>

#include "platform/gui/win32/win32_control_peers.h"
#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

constexpr wchar_t kFormClass[] = L"QTM614Form";

DWORD styleOf(const FormLayout& layout) {
  // Without border icons: a caption, but no system menu and so no buttons in it.
  DWORD style =
      layout.borderIcons ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME);
  if (!layout.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style | WS_CLIPCHILDREN;
}

constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// The outer size of a window whose client area is width by height.
SIZE frameSize(DWORD style, int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, FALSE, kExStyle);
  return {r.right - r.left, r.bottom - r.top};
}

void registerFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcW;  // replaced per window once its peer exists
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = kFormClass;
    return RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}

}  // namespace

bool Win32FormPeer::isFormWindow(HWND window) {
  wchar_t name[32] = {};
  return window != nullptr && GetClassNameW(window, name, 32) > 0 &&
         std::wstring_view(name) == kFormClass;
}

Win32FormPeer::Win32FormPeer(Form& form) : form_(form) {
  registerFormClass();
  const FormLayout& layout = form.layout();
  const DWORD style = styleOf(layout);
  const Rect& b = form.bounds();
  const SIZE outer = frameSize(style, b.width, b.height);
  // No parent and no owner: an owned window would stay above its owner and could cover Quit.
  window_ = CreateWindowExW(kExStyle, kFormClass, winapi::widen(form.caption()).c_str(), style,
                            b.left, b.top, outer.cx, outer.cy, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
}

Win32FormPeer::~Win32FormPeer() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Win32FormPeer::refresh(Property what) {
  switch (what) {
    case Property::Text:
      SetWindowTextW(window_, winapi::widen(form_.caption()).c_str());
      break;
    case Property::Geometry: {
      const Rect& b = form_.bounds();
      RECT client{};
      GetClientRect(window_, &client);
      if (client.right != b.width || client.bottom != b.height) {
        const SIZE outer =
            frameSize(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), b.width, b.height);
        SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    default:
      break;
  }
}

void Win32FormPeer::show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void Win32FormPeer::hide() { ShowWindow(window_, SW_HIDE); }

void Win32FormPeer::addChild(HWND child, int tabOrder) {
  // Children that take no focus go last; the others behind every one of a lower or equal order.
  const int order = tabOrder < 0 ? INT_MAX : tabOrder;
  const auto at = std::upper_bound(children_.begin(), children_.end(), order,
                                   [](int o, const Child& c) { return o < c.tabOrder; });
  const HWND after = at == children_.begin() ? HWND_TOP : std::prev(at)->window;
  SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  children_.insert(at, Child{order, child});
}

void Win32FormPeer::removeChild(HWND child) {
  std::erase_if(children_, [child](const Child& c) { return c.window == child; });
}

LRESULT CALLBACK Win32FormPeer::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* peer = reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (peer == nullptr) return DefWindowProcW(window, message, w, l);
  return peer->handle(message, w, l);
}

LRESULT Win32FormPeer::handle(UINT message, WPARAM w, LPARAM l) {
  // Each case hands the event to the neutral form or a control as its last step: a handler may
  // end in a nested pump that destroys this window and its peers.
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE) {
        DefWindowProcW(window_, message, w, l);
        // As in a dialog, the keyboard goes to the first control that takes it.
        if (GetFocus() == window_) {
          if (const HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
        }
        form_.toolkitActivated();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The neutral form decides; when it closes, it hides this window through the peer.
      form_.toolkitCloseRequest();
      return 0;
    case WM_SIZE:
      if (w != SIZE_MINIMIZED) form_.toolkitResized(LOWORD(l), HIWORD(l));
      return 0;
    case WM_COMMAND:
      if (Win32ControlPeer* control = Win32ControlPeer::of(reinterpret_cast<HWND>(l))) {
        control->command(HIWORD(w));
      }
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (Win32ControlPeer* control = Win32ControlPeer::of(item->hwndItem)) control->draw(*item);
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace qtm614
