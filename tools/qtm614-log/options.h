#pragma once
// The logger's command line: TYPE PORT [options].

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tmex/rom_id.h"
#include "tools/qtm614-log/extension.h"

namespace qtm614::logger {

struct LogOptions {
  std::int16_t portType = 0;
  std::int16_t portNum = 0;
  std::string devicePath;             // a device path given instead of a number
  std::vector<tmex::RomId> chips;     // --chip: only these; empty: the chips a search finds
  std::uint32_t rescanSeconds = 300;  // 0: never search again
  std::uint32_t everySeconds = 10;
  std::uint32_t conversionMs = 750;
  std::optional<std::string> csvPath;  // "-" is standard output
  bool extensionOutput = false;        // an option of the extension was given (MQTT)
};

struct ParsedOptions {
  std::optional<LogOptions> options;
  std::string error;  // why the arguments were refused, when options is empty
};

// The options the logger knows by name only when built with MQTT.
bool isMqttOptionName(const std::string& name);

// The arguments after the program name. Options take one value, as "--every 5" or "--every=5".
ParsedOptions parseOptions(const std::vector<std::string>& args, const Extension& extension);

// A chip ID in the program's chip ID box's spelling: 16 hexadecimal digits, dots allowed between
// them (and dropped).
std::optional<tmex::RomId> parseChipId(const std::string& text);

std::string usageText(const Extension& extension);

}  // namespace qtm614::logger
