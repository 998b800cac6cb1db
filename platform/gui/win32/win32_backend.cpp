/*
 * Runs the program on plain Win32: it makes the native peers, pumps the thread's messages and
 * routes timer ticks. The main loop and the nested pump both go through dispatch, which offers a
 * form's messages to the dialog keys first. Timers share one message-only window, whose procedure
 * finds the backend through the window's user data and the peer through the id map. The map holds
 * plain pointers, so a peer must be taken out with removeTimer before it dies.
 */
#include "platform/gui/win32/win32_backend.h"

#include "platform/gui/application.h"
#include "platform/gui/memo.h"
#include "platform/gui/timer.h"
#include "platform/gui/toolkit.h"
#include "platform/gui/win32/win32_boxes.h"
#include "platform/gui/win32/win32_control_peers.h"
#include "platform/gui/win32/win32_form_peer.h"
#include "platform/gui/win32/win32_memo_peer.h"
#include "platform/gui/win32/win32_timer_peer.h"
#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

constexpr wchar_t kTimerWindowClass[] = L"QTM614Timers";

// Null while there is no main form or it has no Win32 window; a box then opens without an owner.
HWND mainWindow() {
  const Form* main = mainForm();
  return main != nullptr ? win32Window(*main) : nullptr;
}

}  // namespace

Win32Backend::Win32Backend() {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = &timerWindowProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = kTimerWindowClass;
  RegisterClassExW(&c);
  // A message-only window: it is never shown and takes no input, only the timers' messages.
  timerWindow_ = CreateWindowExW(0, kTimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  // Set only once the window exists, so messages sent during its creation find a null self and get
  // the default handling.
  SetWindowLongPtrW(timerWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Backend::~Win32Backend() {
  // Cleared first, so that messages sent while the window is destroyed no longer reach this
  // object.
  SetWindowLongPtrW(timerWindow_, GWLP_USERDATA, 0);
  DestroyWindow(timerWindow_);
}

std::unique_ptr<FormPeer> Win32Backend::createFormPeer(Form& form) {
  return std::make_unique<Win32FormPeer>(form);
}

std::unique_ptr<ControlPeer> Win32Backend::createControlPeer(Control& control) {
  switch (control.kind()) {
    case ControlKind::Button:
      return std::make_unique<Win32ButtonPeer>(static_cast<Button&>(control));
    case ControlKind::EditBox:
      return std::make_unique<Win32EditPeer>(static_cast<EditBox&>(control));
    case ControlKind::Label:
      return std::make_unique<Win32LabelPeer>(static_cast<Label&>(control));
    case ControlKind::CheckBox:
      return std::make_unique<Win32CheckBoxPeer>(static_cast<CheckBox&>(control));
    case ControlKind::Memo:
      return std::make_unique<Win32MemoPeer>(static_cast<Memo&>(control));
    case ControlKind::Timer:
      return std::make_unique<Win32TimerPeer>(static_cast<Timer&>(control), *this);
  }
  return nullptr;
}

void Win32Backend::dispatch(MSG& msg) {
  // Tab, Shift+Tab and Space in the forms, as in a dialog.
  const HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // IsDialogMessageW returns true when it has processed the message, including any dispatch, so
  // dispatching it again would handle it twice.
  if (top != nullptr && Win32FormPeer::isFormWindow(top) && IsDialogMessageW(top, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Backend::processMessages() {
  MSG msg;
  // PeekMessageW does not wait: the pump ends as soon as the queue is empty.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The loop that ends is further out: the message is for it. Posted again, it would come
      // straight back to a loop that went on here, so this pump returns at once.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    dispatch(msg);
  }
}

int Win32Backend::runLoop() {
  MSG msg;
  int status = 0;
  for (;;) {
    // The BOOL has three outcomes: 0 for WM_QUIT, -1 for an error, otherwise a message. Tested as
    // a plain truth value, -1 would dispatch a message that was never filled in.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      status = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) {
      status = 1;
      break;
    }
    dispatch(msg);
  }
  return status;
}

void Win32Backend::endLoop() { PostQuitMessage(0); }

void Win32Backend::showMessageBox(const std::string& title, const std::string& text) {
  showWin32MessageBox(mainWindow(), title, text);
}

SaveFailedChoice Win32Backend::askAfterFailedSave(const std::string& title,
                                                  const std::string& text) {
  return askWin32AfterFailedSave(mainWindow(), title, text);
}

std::string Win32Backend::executablePath() {
  // Wide, so that a folder with a name outside the system's code page works.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller
    // length proves it complete. A path of 300 characters returns 260 at first, then fits after
    // the buffer doubles to 520.
    if (length < path.size()) {
      path.resize(length);
      return winapi::narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

UINT_PTR Win32Backend::addTimer(Win32TimerPeer* peer) {
  // Ids count up from 1 and are not handed out again, so a WM_TIMER still queued for a removed
  // timer finds no entry instead of another timer's peer.
  const UINT_PTR id = nextTimerId_++;
  timers_[id] = peer;
  return id;
}

void Win32Backend::removeTimer(UINT_PTR id) { timers_.erase(id); }

LRESULT CALLBACK Win32Backend::timerWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER && self != nullptr) {
    const auto it = self->timers_.find(w);
    // The iterator is not used after tick(), so a handler may remove its own timer from the map.
    if (it != self->timers_.end()) it->second->tick();
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

HWND win32Window(const Form& form) {
  // The cast gives null for a missing peer as well as for one of another type.
  auto* peer = dynamic_cast<Win32FormPeer*>(form.peer());
  return peer != nullptr ? peer->window() : nullptr;
}

HWND win32Control(const Control& control) {
  auto* peer = dynamic_cast<Win32ControlPeer*>(control.peer());
  return peer != nullptr ? peer->window() : nullptr;
}

std::unique_ptr<Backend> createToolkitBackend(int& argc, char** argv) {
  (void)argc;
  (void)argv;
  return std::make_unique<Win32Backend>();
}

}  // namespace qtm614
