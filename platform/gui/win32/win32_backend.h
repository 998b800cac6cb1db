#pragma once
// The plain Win32 backend: native windows for forms and controls, created in tab order with
// WS_TABSTOP so that IsDialogMessage gives Tab, Shift+Tab and Space their usual meaning; window
// timers; MessageBox for the modal boxes, owned by the main window and task-modal.

#include <windows.h>

#include <map>
#include <memory>

#include "platform/gui/backend.h"
#include "platform/gui/control.h"
#include "platform/gui/form.h"

namespace qtm614 {

class Win32TimerPeer;

class Win32Backend : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;

  std::unique_ptr<FormPeer> createFormPeer(Form& form) override;
  std::unique_ptr<ControlPeer> createControlPeer(Control& control) override;
  void processMessages() override;
  void showMessageBox(const std::string& title, const std::string& text) override;
  SaveFailedChoice askAfterFailedSave(const std::string& title, const std::string& text) override;
  std::string executablePath() override;

  // The window that receives every timer's WM_TIMER; timers look themselves up by id there.
  HWND timerWindow() const { return timerWindow_; }
  UINT_PTR addTimer(Win32TimerPeer* peer);
  void removeTimer(UINT_PTR id);

 protected:
  int runLoop() override;
  void endLoop() override;

 private:
  static LRESULT CALLBACK timerWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  void dispatch(MSG& msg);

  HWND timerWindow_ = nullptr;
  std::map<UINT_PTR, Win32TimerPeer*> timers_;
  UINT_PTR nextTimerId_ = 1;
};

// The window that shows form, or the window that shows control; nullptr when it has none (timers).
HWND win32Window(const Form& form);
HWND win32Control(const Control& control);

}  // namespace qtm614
