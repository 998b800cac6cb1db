#pragma once
// What a toolkit backend provides. The neutral controls hold the state and tell their peer what
// changed; a peer shows it and reports the user's input back to its control, which fires the
// event. The backend also owns the message pump, the message loop and the modal boxes.

#include <memory>
#include <string>

#include "platform/gui/save_failed_box.h"

namespace qtm614 {

class Control;
class Form;

// What a neutral control or form asks its peer to show again.
enum class Property { Text, Enabled, Checked, Geometry, Visible, Timing };

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void refresh(Property what) = 0;
  // Memos only: a line went in at index (the lines from index on moved down by one), or all went.
  virtual void lineInserted(int index) { (void)index; }
  virtual void linesCleared() {}
};

class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual void refresh(Property what) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

class Backend {
 public:
  Backend() = default;
  virtual ~Backend() = default;
  // A backend stands for the one toolkit and its message loop; it is never copied.
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual std::unique_ptr<FormPeer> createFormPeer(Form& form) = 0;
  // Made in the layout's creation order, after the form's peer.
  virtual std::unique_ptr<ControlPeer> createControlPeer(Control& control) = 0;
  // Delivers what is pending (input, due timer ticks, paint) once, then returns.
  virtual void processMessages() = 0;
  // Runs until quit() is called; returns the exit status. After a quit that came first (the
  // main form closed before the loop began) it returns 0 at once: a toolkit would forget a
  // request made outside its loop, or keep it for the next loop of any kind, a modal box's.
  int runMessageLoop() {
    if (quitRequested_) return 0;
    inMessageLoop_ = true;
    const int status = runLoop();
    inMessageLoop_ = false;
    return status;
  }
  // Ends the message loop (the main form has closed), also one that has not begun yet.
  void quit() {
    quitRequested_ = true;
    if (inMessageLoop_) endLoop();
  }
  bool quitRequested() const { return quitRequested_; }
  // Modal boxes; timers keep ticking inside them. The box text's carriage returns are line breaks.
  virtual void showMessageBox(const std::string& title, const std::string& text) = 0;
  virtual SaveFailedChoice askAfterFailedSave(const std::string& title,
                                              const std::string& text) = 0;
  // The running executable's full path.
  virtual std::string executablePath() = 0;

 protected:
  // The toolkit's own message loop, until endLoop(); its exit status.
  virtual int runLoop() = 0;
  // Ends the toolkit's loop; called only while runLoop() runs.
  virtual void endLoop() = 0;

 private:
  bool quitRequested_ = false;
  bool inMessageLoop_ = false;
};

}  // namespace qtm614
