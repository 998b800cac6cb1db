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
  virtual ~Backend() = default;
  virtual std::unique_ptr<FormPeer> createFormPeer(Form& form) = 0;
  // Made in the layout's creation order, after the form's peer.
  virtual std::unique_ptr<ControlPeer> createControlPeer(Control& control) = 0;
  // Delivers what is pending (input, due timer ticks, paint) once, then returns.
  virtual void processMessages() = 0;
  // Runs until quit() is called; returns the exit status.
  virtual int runMessageLoop() = 0;
  // Ends the message loop (the main form has closed).
  virtual void quit() = 0;
  // Modal boxes; timers keep ticking inside them. The box text's carriage returns are line breaks.
  virtual void showMessageBox(const std::string& title, const std::string& text) = 0;
  virtual SaveFailedChoice askAfterFailedSave(const std::string& title,
                                              const std::string& text) = 0;
  // The running executable's full path.
  virtual std::string executablePath() = 0;
};

}  // namespace qtm614
