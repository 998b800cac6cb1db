#pragma once
// The layouts' faces as Qt fonts. The layouts were drawn for an 8-point sans-serif window face, the
// 16-pixel bold System face and 13-pixel Courier New; narrow faces of those heights stand in where
// those are missing.

#include <QFont>

#include "platform/gui/layout.h"

namespace qtm614 {

// The face of every control whose row asks for FontKind::Window.
QFont windowFont();
QFont layoutFont(FontKind kind);
// Whether the face is drawn in plain black, whatever the palette says (the layouts' own choice).
bool drawnInBlack(FontKind kind);

}  // namespace qtm614
