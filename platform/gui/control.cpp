/*
 * Holds the controls' state and keeps their peers in step with it. A setter returns early on an
 * equal value, otherwise stores the new one and then refreshes the peer, so a peer that reads the
 * control sees the new state. User input comes in through separate methods, which refuse it while
 * a modal box is open.
 */
#include "platform/gui/control.h"

#include "platform/gui/application.h"

namespace qtm614 {

Control::Control(Form& form, const LayoutRow& row)
    : form_(form), row_(row), name_(row.name), bounds_(row.bounds) {}

Control::~Control() = default;

void Control::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  refreshPeer(Property::Geometry);
}

bool Control::userInputAllowed() { return !modalBoxOpen(); }

Button::Button(Form& form, const LayoutRow& row) : Control(form, row), caption_(row.text) {}

void Button::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  refreshPeer(Property::Text);
}

void Button::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  refreshPeer(Property::Enabled);
}

bool Button::userClick() {
  // The enabled state is checked here too, so a click reported for a disabled button fires
  // nothing.
  if (!enabled_ || !userInputAllowed()) return false;
  fire();
  return true;
}

EditBox::EditBox(Form& form, const LayoutRow& row) : Control(form, row), text_(row.text) {}

void EditBox::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  refreshPeer(Property::Text);
  // Fires for changes made by the program as well as typed ones; a handler that sets the same text
  // again stops at the comparison above.
  fire();
}

bool EditBox::userTyped(const std::string& text) {
  if (!userInputAllowed()) {
    refreshPeer(Property::Text);  // the peer shows the text the box holds again
    return false;
  }
  setText(text);
  return true;
}

Label::Label(Form& form, const LayoutRow& row) : Control(form, row), caption_(row.text) {}

void Label::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  refreshPeer(Property::Text);
}

CheckBox::CheckBox(Form& form, const LayoutRow& row) : Control(form, row), caption_(row.text) {}

void CheckBox::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  refreshPeer(Property::Checked);
}

bool CheckBox::userToggled(bool checked) {
  if (!userInputAllowed()) {
    // The peer may already show the toggled state; this puts the held one back.
    refreshPeer(Property::Checked);
    return false;
  }
  setChecked(checked);
  // setChecked() fires nothing, so only a user's toggle raises the event, even when the reported
  // state equals the held one.
  fire();
  return true;
}

}  // namespace qtm614
