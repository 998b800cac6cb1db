#pragma once
// The fonts the layouts ask for, made once per program: the default GUI font for the controls,
// "System" bold 16 pixels high for the bold labels, "Courier New" fixed pitch 13 pixels high for
// the readings (ANSI character set, draft quality). Windows draws them as it has them; what is
// asked for is what the layout says.

#include <windows.h>

#include "platform/gui/layout.h"

namespace qtm614 {

HFONT layoutFont(FontKind kind);
// The font's metrics as the screen draws it; pixels a line of text in it takes; the width of
// text drawn in it.
TEXTMETRICW fontMetrics(HFONT font);
int lineHeight(HFONT font);
int textWidth(HFONT font, const wchar_t* text, int length);

}  // namespace qtm614
