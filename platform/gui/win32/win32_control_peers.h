#pragma once
// The peers of buttons, edit boxes, labels and check boxes: native child windows of the form's
// window. The form's window passes their notifications (WM_COMMAND) to the peer stored in the
// child's user data.

#include <windows.h>

#include <string>

#include "platform/gui/control.h"

namespace qtm614 {

class Win32ControlPeer : public ControlPeer {
 public:
  Win32ControlPeer(Control& control, const wchar_t* windowClass, const std::string& text,
                   DWORD style, DWORD exStyle);
  ~Win32ControlPeer() override;
  Win32ControlPeer(const Win32ControlPeer&) = delete;
  Win32ControlPeer& operator=(const Win32ControlPeer&) = delete;

  void refresh(Property what) override;
  HWND window() const { return window_; }
  Control& control() const { return control_; }

  // A notification from the control (BN_CLICKED, EN_CHANGE...). The peer may be destroyed by the
  // handler it runs; nothing of it is touched after that.
  virtual void command(WORD code) { (void)code; }
  // WM_DRAWITEM for owner-drawn controls.
  virtual void draw(const DRAWITEMSTRUCT& item) { (void)item; }

  // The peer of a child window of ours, or nullptr.
  static Win32ControlPeer* of(HWND window);

 protected:
  void applyGeometry();
  // Auto-size rows: the control's width (plus extra) and, with fitHeight, its height become what
  // its text needs in its font; then the control is shown so.
  void fitToText(const std::string& text, int extra, bool fitHeight);

 private:
  Control& control_;
  HWND window_ = nullptr;
};

class Win32ButtonPeer : public Win32ControlPeer {
 public:
  explicit Win32ButtonPeer(Button& button);
  void refresh(Property what) override;
  void command(WORD code) override;

 private:
  Button& button_;
};

class Win32EditPeer : public Win32ControlPeer {
 public:
  explicit Win32EditPeer(EditBox& box);
  void refresh(Property what) override;
  void command(WORD code) override;

 private:
  EditBox& box_;
  // Set while the text is set from code: Win32 reports that as a change (EN_CHANGE) too, even
  // when the text stays the same, and the box has it already.
  bool settingText_ = false;
};

class Win32LabelPeer : public Win32ControlPeer {
 public:
  explicit Win32LabelPeer(Label& label);
  void refresh(Property what) override;

 private:
  Label& label_;
};

class Win32CheckBoxPeer : public Win32ControlPeer {
 public:
  explicit Win32CheckBoxPeer(CheckBox& box);
  void refresh(Property what) override;
  void command(WORD code) override;

 private:
  CheckBox& box_;
};

// The UTF-16 text of a window, as UTF-8.
std::string windowText(HWND window);

}  // namespace qtm614
