/*
 * Holds one replaceable function that asks the failed-save question, and passes each question to
 * it.
 */
#include "platform/gui/save_failed_box.h"

#include <iostream>
#include <utility>

namespace qtm614 {
namespace {

SaveFailedChoice toStandardError(const std::string& text) {
  std::cerr << text << '\n';
  return SaveFailedChoice::CloseWithoutSaving;
}

SaveFailedBoxFunction& installed() {
  static SaveFailedBoxFunction fn = toStandardError;
  return fn;
}

}  // namespace

SaveFailedChoice askAfterFailedSave(const std::string& text) { return installed()(text); }

SaveFailedBoxFunction installSaveFailedBox(SaveFailedBoxFunction fn) {
  SaveFailedBoxFunction previous = std::move(installed());
  // Calling an empty std::function would throw, so the default takes its place and installed() can
  // be called at once.
  installed() = fn ? std::move(fn) : SaveFailedBoxFunction(toStandardError);
  return previous;
}

}  // namespace qtm614
