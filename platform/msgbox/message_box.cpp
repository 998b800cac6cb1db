/*
 * Routes messages to one replaceable, process-wide function.
 */
#include "platform/msgbox/message_box.h"

#include <iostream>
#include <utility>

namespace qtm614 {
namespace {

void toStandardError(const std::string& text) { std::cerr << text << '\n'; }

// Created at first use, so it is ready even for calls made during static initialisation.
MessageBoxFunction& installed() {
  static MessageBoxFunction fn = toStandardError;
  return fn;
}

}  // namespace

void showMessage(const std::string& text) { installed()(text); }

MessageBoxFunction installMessageBox(MessageBoxFunction fn) {
  MessageBoxFunction previous = std::move(installed());
  // Never stores an empty function, which would throw when called.
  installed() = fn ? std::move(fn) : MessageBoxFunction(toStandardError);
  return previous;
}

}  // namespace qtm614
