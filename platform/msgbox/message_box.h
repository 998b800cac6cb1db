#pragma once
// The modal message box as code below the windows sees it. The windows install the real box;
// until then a message goes to standard error; tests install a recorder.

#include <functional>
#include <string>

namespace qtm614 {

// Shows text modally and returns once the user has dismissed it.
using MessageBoxFunction = std::function<void(const std::string& text)>;

void showMessage(const std::string& text);
// Installs fn (an empty function restores the standard-error box) and returns the one it replaced.
MessageBoxFunction installMessageBox(MessageBoxFunction fn);

}  // namespace qtm614
