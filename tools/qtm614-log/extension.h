#pragma once
// What a build of the logger adds to the core: further options and a further place for the
// readings (the MQTT publisher, where the build has a client library). main.cpp fills it in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::logger {

using LogFunction = std::function<void(const std::string&)>;

struct Extension {
  // True for an option name ("--mqtt") that this extension takes; each takes one value.
  std::function<bool(std::string_view name)> takes;
  // Applies the option; an error text for a bad value.
  std::function<std::optional<std::string>(std::string_view name, std::string_view value)> apply;
  // Lines added to the usage text.
  std::function<std::string()> usage;
  // Called once the arguments are checked. nullptr and no error: nothing to add (the options
  // were not given); nullptr with error set: the options cannot work.
  std::function<std::unique_ptr<ReadingSink>(LogFunction log, std::string& error)> makeSink;
};

}  // namespace qtm614::logger
