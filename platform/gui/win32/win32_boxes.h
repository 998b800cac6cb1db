#pragma once
// The modal boxes: MessageBox owned by the main window and task-modal, so that no window of the
// program takes input while one is open (the readings window is disabled for as long as well).

#include <windows.h>

#include <string>

#include "platform/gui/save_failed_box.h"

namespace qtm614 {

// The texts' line breaks (carriage returns) as MessageBox shows them.
std::wstring toBoxText(const std::string& text);

void showWin32MessageBox(HWND owner, const std::string& title, const std::string& text);
// The text alone asks; its two buttons read kTryAgainCaption and kCloseWithoutSavingCaption (Yes
// and No underneath); there is no Cancel, so Escape drops nothing unseen.
SaveFailedChoice askWin32AfterFailedSave(HWND owner, const std::string& title,
                                         const std::string& text);

}  // namespace qtm614
