#pragma once
// The question asked when the settings could not be saved at closing: try again, or close without
// saving, so that a program whose folder cannot be written can always be ended. The windows
// install the real box; until then the text goes to standard error and the answer is to close;
// tests install a recorder.

#include <functional>
#include <string>

namespace qtm614 {

enum class SaveFailedChoice { TryAgain, CloseWithoutSaving };

// The box's two buttons, named by what they do, on every backend.
inline constexpr const char* kTryAgainCaption = "Try again";
inline constexpr const char* kCloseWithoutSavingCaption = "Close without saving";

using SaveFailedBoxFunction = std::function<SaveFailedChoice(const std::string& text)>;

SaveFailedChoice askAfterFailedSave(const std::string& text);
// Installs fn (an empty function restores the standard-error box) and returns the one it replaced.
SaveFailedBoxFunction installSaveFailedBox(SaveFailedBoxFunction fn);

}  // namespace qtm614
