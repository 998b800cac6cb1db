#pragma once
// The modal boxes drawn with Qt, installed by the program entry for every layer.

#include <QString>
#include <string>

namespace qtm614 {

// A box text for Qt: CR LF, a lone CR and a lone LF each become one line break.
QString toBoxText(const std::string& text);

// Installs the Qt message box (OK, plain text) and the Qt failed-save question.
void installQtBoxes();

}  // namespace qtm614
