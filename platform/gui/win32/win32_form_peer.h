#pragma once
// A form's window: a top-level window of our own class at the layout's position with the
// layout's client size. No form owns another, so the readings window never covers the main one.

#include <windows.h>

#include <vector>

#include "platform/gui/form.h"

namespace qtm614 {

class Win32FormPeer : public FormPeer {
 public:
  explicit Win32FormPeer(Form& form);
  ~Win32FormPeer() override;
  Win32FormPeer(const Win32FormPeer&) = delete;
  Win32FormPeer& operator=(const Win32FormPeer&) = delete;

  void refresh(Property what) override;
  void show() override;
  void hide() override;

  HWND window() const { return window_; }
  Form& form() const { return form_; }
  // Places a new child in the tab order: Win32 tabs through the children in their z-order, which
  // is the creation order unless changed, so each child goes behind those of lower tab order.
  void addChild(HWND child, int tabOrder);
  void removeChild(HWND child);

  static bool isFormWindow(HWND window);

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT handle(UINT message, WPARAM w, LPARAM l);

  Form& form_;
  HWND window_ = nullptr;
  struct Child {
    int tabOrder;
    HWND window;
  };
  std::vector<Child> children_;
};

}  // namespace qtm614
