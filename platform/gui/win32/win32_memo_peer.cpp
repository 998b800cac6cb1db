/*
 * Shows a memo's lines in a list box that keeps only their count, so each change of lines is
 * followed by a new count and each drawn row fetches its text from the memo by index. The peer is
 * notified after the memo has changed and carries scroll position and selection over itself.
 * Changes switch redraw off and post one message to the list box; its replaced window procedure
 * catches that message and repaints once. The same procedure handles the copy and select-all keys
 * and leaves the rest to the system's.
 */
#include "platform/gui/win32/win32_memo_peer.h"

#include <algorithm>
#include <vector>

#include "platform/gui/win32/win32_fonts.h"
#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

// Space between the list box's edge and the text.
constexpr int kMargin = 2;

// The system's list box procedure, which every memo's own procedure passes the rest on to.
WNDPROC listBoxProc = nullptr;

// An owner-data list box must be owner-drawn with fixed row height. With a vertical bar alone,
// LBS_DISABLENOSCROLL keeps the bar in view, greyed, while all lines fit.
DWORD styleOf(const Memo& memo) {
  DWORD style = LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT |
                LBS_NOTIFY | WS_BORDER;
  switch (memo.row().scrollBars) {
    case ScrollBars::None:
      break;
    case ScrollBars::Vertical:
      style |= WS_VSCROLL | LBS_DISABLENOSCROLL;
      break;
    case ScrollBars::Both:
      style |= WS_VSCROLL | WS_HSCROLL;
      break;
  }
  return style;
}

}  // namespace

Win32MemoPeer::Win32MemoPeer(Memo& memo)
    : Win32ControlPeer(memo, L"LISTBOX", "", styleOf(memo), 0), memo_(memo) {
  const HFONT font = layoutFont(memo.row().font);
  SendMessageW(window(), LB_SETITEMHEIGHT, 0, lineHeight(font));
  // Needed before the first noteLineWidth: with 0 here every line would pass as short enough and
  // never be measured.
  maxCharWidth_ = fontMetrics(font).tmMaxCharWidth;
  listBoxProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listProc)));
  for (int i = 0, n = memo.lineCount(); i < n; ++i) noteLineWidth(memo.lineView(i));
  setCount(memo.lineCount());
}

// The system's procedure goes back first, so messages sent while the base class is being destroyed
// no longer reach a peer whose own part is gone.
Win32MemoPeer::~Win32MemoPeer() {
  SetWindowLongPtrW(window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listBoxProc));
}

void Win32MemoPeer::suspendRedraw() {
  if (redrawSuspended_) return;
  redrawSuspended_ = true;
  SendMessageW(window(), WM_SETREDRAW, FALSE, 0);
  // Posted, not sent, so the changes made before the pump runs share one repaint; the flag keeps a
  // second message from being queued.
  PostMessageW(window(), kResumeRedraw, 0, 0);
}

void Win32MemoPeer::resumeRedraw() {
  if (!redrawSuspended_) return;
  redrawSuspended_ = false;
  SendMessageW(window(), WM_SETREDRAW, TRUE, 0);
  // Switching redraw on paints nothing by itself; RDW_FRAME includes the scroll bars.
  RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

void Win32MemoPeer::setCount(int count) {
  suspendRedraw();
  SendMessageW(window(), LB_SETCOUNT, static_cast<WPARAM>(count), 0);
}

// Keeps the horizontal scroll range as wide as the widest line so far. With a widest character of
// 14 and widest_ at 300, a line of 20 bytes (280) is skipped, while one of 30 (420) is measured.
void Win32MemoPeer::noteLineWidth(std::string_view line) {
  // No character is wider than the face's widest, so a line that short needs no measuring.
  if (static_cast<long long>(line.size()) * maxCharWidth_ <= widest_) return;
  const std::wstring wide = winapi::widen(line);
  const int width =
      textWidth(layoutFont(memo_.row().font), wide.c_str(), static_cast<int>(wide.size()));
  if (width <= widest_) return;
  widest_ = width;
  SendMessageW(window(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_ + 2 * kMargin), 0);
}

void Win32MemoPeer::lineInserted(int index) {
  const HWND list = window();
  // Top row and selection are read before the count changes, while they still mean the old places.
  // With top 5, an insertion at 0 gives top 6 and one at 7 leaves 5.
  const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // The selection belongs to places in the list, not to lines: move it with the lines.
  std::vector<int> selected(
      static_cast<std::size_t>(std::max<LRESULT>(0, SendMessageW(list, LB_GETSELCOUNT, 0, 0))));
  if (!selected.empty()) {
    SendMessageW(list, LB_GETSELITEMS, selected.size(), reinterpret_cast<LPARAM>(selected.data()));
  }
  noteLineWidth(memo_.lineView(index));
  suspendRedraw();
  if (!selected.empty()) SendMessageW(list, LB_SETSEL, FALSE, -1);
  SendMessageW(list, LB_SETCOUNT, static_cast<WPARAM>(memo_.lineCount()), 0);
  for (const int line : selected) {
    SendMessageW(list, LB_SETSEL, TRUE, line >= index ? line + 1 : line);
  }
  // At the top the newest line comes into view; scrolled down, the lines on show stay there.
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top > 0 && index <= top ? top + 1 : top),
               0);
}

void Win32MemoPeer::linesCleared() {
  // Back to zero, or shorter lines added later would never set a new extent.
  widest_ = 0;
  SendMessageW(window(), LB_SETHORIZONTALEXTENT, 0, 0);
  setCount(0);
}

void Win32MemoPeer::draw(const DRAWITEMSTRUCT& item) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const HGDIOBJ old = SelectObject(item.hDC, layoutFont(memo_.row().font));
  std::wstring text;
  // The item is -1 when an empty list box asks for its focus to be drawn; the row is then filled
  // with background only.
  if (item.itemID != static_cast<UINT>(-1)) {
    text = winapi::widen(memo_.lineView(static_cast<int>(item.itemID)));
  }
  ExtTextOutW(item.hDC, item.rcItem.left + kMargin, item.rcItem.top, ETO_OPAQUE | ETO_CLIPPED,
              &item.rcItem, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

std::string Win32MemoPeer::selectedText() const {
  // LB_GETSELCOUNT may return an error below zero, which counts as no selection.
  const HWND list = window();
  std::vector<int> selected(
      static_cast<std::size_t>(std::max<LRESULT>(0, SendMessageW(list, LB_GETSELCOUNT, 0, 0))));
  if (!selected.empty()) {
    SendMessageW(list, LB_GETSELITEMS, selected.size(), reinterpret_cast<LPARAM>(selected.data()));
  }
  std::sort(selected.begin(), selected.end());
  std::string text;
  for (const int line : selected) {
    if (!text.empty()) text += "\r\n";
    text += memo_.lineView(line);
  }
  return text;
}

void Win32MemoPeer::copy() const {
  const std::wstring text = winapi::widen(selectedText());
  // With no text selected, the clipboard keeps what it had.
  if (text.empty() || !OpenClipboard(window())) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    // Once accepted, the memory belongs to the clipboard; it is freed here only on failure.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

LRESULT CALLBACK Win32MemoPeer::listProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* peer = static_cast<Win32MemoPeer*>(Win32ControlPeer::of(window));
  if (peer == nullptr) return CallWindowProcW(listBoxProc, window, message, w, l);
  if (message == kResumeRedraw) {
    peer->resumeRedraw();
    return 0;
  }
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (message == WM_KEYDOWN && control && w == 'C') {
    peer->copy();
    return 0;
  }
  if (message == WM_KEYDOWN && control && w == 'A') {
    const LRESULT count = SendMessageW(window, LB_GETCOUNT, 0, 0);
    // The range includes its last index, hence count - 1; an empty list is left alone.
    if (count > 0) SendMessageW(window, LB_SELITEMRANGEEX, 0, count - 1);
    return 0;
  }
  // The characters of Ctrl+A and Ctrl+C would start a search by typed letters: there are none.
  if (message == WM_CHAR && w < L' ') return 0;
  return CallWindowProcW(listBoxProc, window, message, w, l);
}

}  // namespace qtm614
