#pragma once
// The neutral controls. Each holds its state, tells its peer what changed and fires its event;
// the rules every toolkit must follow live here, once.

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/backend.h"
#include "platform/gui/layout.h"

namespace qtm614 {

class Form;
using EventHandler = std::function<void()>;

class Control {
 public:
  Control(Form& form, const LayoutRow& row);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return form_; }
  const LayoutRow& row() const { return row_; }
  const std::string& name() const { return name_; }
  ControlKind kind() const { return row_.kind; }

  const Rect& bounds() const { return bounds_; }
  // Moves or resizes the control (the form does for anchored controls; a peer for auto-size).
  void setBounds(const Rect& bounds);

  // The event bound by the layout's handler name.
  void setHandler(EventHandler handler) { handler_ = std::move(handler); }
  bool hasHandler() const { return static_cast<bool>(handler_); }

  // Made by the form once every control exists, in creation order.
  void attachPeer(std::unique_ptr<ControlPeer> peer) { peer_ = std::move(peer); }
  ControlPeer* peer() const { return peer_.get(); }

 protected:
  void refreshPeer(Property what) {
    if (peer_) peer_->refresh(what);
  }
  void fire() {
    if (handler_) handler_();
  }
  // User input reaches a control only while no modal box is open.
  static bool userInputAllowed();

 private:
  Form& form_;
  const LayoutRow& row_;
  std::string name_;
  Rect bounds_;
  EventHandler handler_;
  std::unique_ptr<ControlPeer> peer_;
};

class Button : public Control {
 public:
  Button(Form& form, const LayoutRow& row);
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // A click by the user: fires the click event unless the button is disabled or a box is open.
  // Returns whether it was delivered.
  bool userClick();

 private:
  std::string caption_;
  bool enabled_ = true;
};

class EditBox : public Control {
 public:
  EditBox(Form& form, const LayoutRow& row);
  const std::string& text() const { return text_; }
  // Sets the text from code: a different text fires the change event exactly as typing does, the
  // same text does not. The handler may set the text again; that nests.
  void setText(const std::string& text);
  // Text typed by the user (the peer already shows it). Refused while a box is open.
  bool userTyped(const std::string& text);

 private:
  std::string text_;
};

class Label : public Control {
 public:
  Label(Form& form, const LayoutRow& row);
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);

 private:
  std::string caption_;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& form, const LayoutRow& row);
  const std::string& caption() const { return caption_; }
  bool isChecked() const { return checked_; }
  void setChecked(bool checked);
  bool userToggled(bool checked);

 private:
  std::string caption_;
  bool checked_ = false;
};

}  // namespace qtm614
