#pragma once
// The modal boxes as QMessageBox dialogs. Timers keep ticking inside them: their loop is Qt's.

#include <QString>
#include <string>

#include "platform/gui/save_failed_box.h"

namespace qtm614 {

// The box text with its carriage returns (alone or before a line feed) turned into line breaks.
QString toBoxText(const std::string& text);

void showQtMessageBox(const std::string& title, const std::string& text);
SaveFailedChoice askQtAfterFailedSave(const std::string& title, const std::string& text);

}  // namespace qtm614
