#pragma once
// A memo's peer: an owner-data list box (LBS_NODATA) that holds no line of its own, only their
// count; each visible row is drawn from the memo's line store when the list box asks for it.
// Lines can be selected (click, shift-click, drag, Ctrl+A) and copied (Ctrl+C); nothing can be
// typed in.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/gui/memo.h"
#include "platform/gui/win32/win32_control_peers.h"

namespace qtm614 {

class Win32MemoPeer : public Win32ControlPeer {
 public:
  explicit Win32MemoPeer(Memo& memo);
  ~Win32MemoPeer() override;

  void lineInserted(int index) override;
  void linesCleared() override;
  void draw(const DRAWITEMSTRUCT& item) override;

  // True from a change of the lines until the pump next runs.
  bool redrawSuspended() const { return redrawSuspended_; }

  // The selected lines joined by CR LF, as Ctrl+C puts them on the clipboard.
  std::string selectedText() const;
  void copy() const;

 private:
  static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM w, LPARAM l);
  // The list box's count changes with its redraw off, and it draws again (scroll bar included)
  // when the pump next runs: redrawn at every change, the scroll bar alone costs several
  // milliseconds a line, and lines often come several at a time.
  void suspendRedraw();
  void resumeRedraw();
  void setCount(int count);
  static constexpr UINT kResumeRedraw = WM_APP + 1;
  void noteLineWidth(std::string_view line);

  Memo& memo_;
  int widest_ = 0;
  bool redrawSuspended_ = false;
  int maxCharWidth_ = 0;
};

}  // namespace qtm614
