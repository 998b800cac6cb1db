#pragma once
// A window's stored layout as a plain table: one row per control (timers included), in creation
// order, and the window's own place, caption, style and events. Every backend builds a window from
// this table; handlers are bound by the names the rows give.

#include <cstdint>
#include <span>

namespace qtm614 {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ControlKind { Button, EditBox, Label, CheckBox, Memo, Timer };

// The faces the layouts ask for; each backend maps them to what its toolkit has.
enum class FontKind {
  Window,        // the window's default face
  BoldSystem16,  // the bold "System" face, 16 pixels high
  FixedPitch13,  // "Courier New", fixed pitch, 13 pixels high
};

enum class ScrollBars { None, Vertical, Both };

// Which window edges a control keeps its distance to when the window is resized.
enum Anchor : std::uint8_t {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorsTopLeft = kAnchorLeft | kAnchorTop,
  kAnchorsAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

struct LayoutRow {
  const char* name;
  ControlKind kind;
  // Caption or text; a memo's initial lines separated by '\n'; unused for timers.
  const char* text = "";
  Rect bounds = {};
  int tabOrder = -1;  // -1: takes no focus
  FontKind font = FontKind::Window;
  ScrollBars scrollBars = ScrollBars::None;
  std::uint8_t anchors = kAnchorsTopLeft;
  bool autoSize = false;  // labels and check boxes that size themselves to their text
  int intervalMs = 0;     // timers
  bool enabled = true;    // timers: running in the layout
  // The handler of the control's event (click, change, timer), bound by name; "" for none.
  const char* handler = "";
};

struct FormLayout {
  const char* name;
  const char* caption;
  Rect bounds;              // left and top of the window, width and height of its client area
  bool borderIcons = true;  // false: a title bar without system menu, minimise, maximise, close
  bool resizable = true;
  const char* onCreate = "";
  const char* onActivate = "";
  const char* onClose = "";
  std::span<const LayoutRow> rows;
};

}  // namespace qtm614
