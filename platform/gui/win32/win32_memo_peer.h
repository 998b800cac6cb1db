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

  // The selected lines joined by CR LF, as Ctrl+C puts them on the clipboard.
  std::string selectedText() const;
  void copy() const;

 private:
  static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM w, LPARAM l);
  // Sets the list box's count with its redraw off: the scroll bar's redraw on every change would
  // cost several milliseconds per line.
  void setCount(int count);
  void noteLineWidth(std::string_view line);

  Memo& memo_;
  int widest_ = 0;
  int maxCharWidth_ = 0;
};

}  // namespace qtm614
