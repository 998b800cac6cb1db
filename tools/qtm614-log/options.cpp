/*
 * Turns the logger's arguments into a LogOptions or one error text, and builds the usage text.
 * parseOptions walks the arguments once, sets positional ones aside and sends each option with its
 * value either to the extension or to applyCore, which checks and stores it. The first error ends
 * the parse. The positional pair is left to the scanner's parseArguments at the end, so port types
 * and device paths follow the same rules in both tools.
 */
#include "tools/qtm614-log/options.h"

#include <limits>
#include <sstream>

#include "platform/strtoint/str_to_int.h"
#include "platform/tmex/temperature_round.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::logger {
namespace {

constexpr const char* kProgramName = "qtm614-log";

// Largest --every and --rescan: a day; largest --conversion: what a 16-bit wait can hold.
constexpr std::int32_t kMaxSeconds = 86'400;
constexpr std::int32_t kMaxConversionMs = 65'535;

// A whole number from min to max, or an error text naming the option.
std::optional<std::string> number(const std::string& name, const std::string& value,
                                  std::int32_t min, std::int32_t max, std::uint32_t& out) {
  // Text that strToInt refuses and numbers out of range get the same error; out is written only on
  // success.
  const std::optional<std::int32_t> v = strToInt(value);
  if (!v || *v < min || *v > max) {
    return name + " takes a whole number from " + std::to_string(min) + " to " +
           std::to_string(max) + ", not \"" + value + "\"";
  }
  // The cast keeps the value because the callers pass a min of 0 or 1, so a negative number has
  // already been refused.
  out = static_cast<std::uint32_t>(*v);
  return std::nullopt;
}

std::optional<std::string> applyCore(LogOptions& o, const std::string& name,
                                     const std::string& value) {
  if (name == "--chip") {
    const std::optional<tmex::RomId> rom = parseChipId(value);
    if (!rom) {
      return "--chip takes a chip ID of 16 hexadecimal digits (dots allowed), not \"" + value +
             "\"";
    }
    // The CRC is checked before the family, so a mistyped ID is reported as such and not as some
    // odd kind of chip.
    if (!tmex::romCrcValid(*rom)) {
      return "chip ID " + value +
             " is not a ROM ID: its CRC byte (the first two digits) does "
             "not fit";
    }
    if (!tmex::isThermometer(tmex::romFamily(*rom))) {
      return "chip ID " + value + " is not a thermometer (" +
             scan::familyName(tmex::romFamily(*rom)) + ")";
    }
    // Each --chip adds to the list, in the order given; a repeated ID is added again.
    o.chips.push_back(*rom);
    return std::nullopt;
  }
  if (name == "--rescan") return number(name, value, 0, kMaxSeconds, o.rescanSeconds);
  if (name == "--every") return number(name, value, 1, kMaxSeconds, o.everySeconds);
  if (name == "--conversion") return number(name, value, 1, kMaxConversionMs, o.conversionMs);
  if (name == "--csv") {
    if (value.empty()) return std::string("--csv takes a file name, or - for standard output");
    o.csvPath = value;
    return std::nullopt;
  }
  return "unknown option " + name;
}

// MQTT names count as known even when the extension does not take them, so that parseOptions can
// explain the missing support instead of calling them unknown.
bool takesValue(const std::string& name, const Extension& extension) {
  return name == "--chip" || name == "--rescan" || name == "--every" || name == "--conversion" ||
         name == "--csv" || isMqttOptionName(name) || (extension.takes && extension.takes(name));
}

}  // namespace

bool isMqttOptionName(const std::string& name) {
  return name == "--mqtt" || name == "--password-file" || name == "--cafile" ||
         name == "--topic-prefix" || name == "--discovery-prefix" || name == "--queue";
}

std::optional<tmex::RomId> parseChipId(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c != '.') digits += c;
  }
  return tmex::romFromHex(digits);
}

ParsedOptions parseOptions(const std::vector<std::string>& args, const Extension& extension) {
  LogOptions o;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything not starting with two dashes is positional, so a negative number or a device path
    // gets through.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only the first equals sign splits: "--csv=a=b" gives the value "a=b", and "--csv=" gives an
    // empty value, which is not a missing one.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (!takesValue(name, extension)) return {std::nullopt, "unknown option " + name};
    if (!value) {
      if (i + 1 >= args.size()) return {std::nullopt, name + " needs a value"};
      // The next argument is taken whatever it looks like: "--csv --every" names a file "--every".
      // Advancing i keeps the loop from reading it again.
      value = args[++i];
    }
    std::optional<std::string> error;
    // The extension is asked first, so an MQTT name reaches the next branch only when the
    // extension does not take it.
    if (extension.takes && extension.takes(name)) {
      error = extension.apply(name, *value);
      o.extensionOutput = true;
    } else if (isMqttOptionName(name)) {
      error = name + ": this qtm614-log was built without MQTT support";
    } else {
      error = applyCore(o, name, *value);
    }
    if (error) return {std::nullopt, *error};
  }
  // Exactly two are required here because parseArguments also accepts TYPE alone, as a request to
  // list ports.
  if (positional.size() != 2) return {std::nullopt, "expected TYPE and PORT"};
  const scan::ParsedArguments port = scan::parseArguments(positional);
  if (!port.target) return {std::nullopt, port.error};
  o.portType = port.target->portType;
  o.portNum = port.target->portNum;
  o.devicePath = port.target->devicePath;
  if (!o.csvPath && !o.extensionOutput) {
    return {std::nullopt, "nothing to log to: give --csv FILE (or --csv - for standard output)"};
  }
  return {o, {}};
}

std::string usageText(const Extension& extension) {
  std::ostringstream text;
  text << "usage: " << kProgramName << " TYPE NUMBER [options]\n";
  text << scan::portUsage(kProgramName, " [options]");
  text << "options:\n"
          "  --chip ID        read only this chip (16 hexadecimal digits as the program's chip\n"
          "                   ID box takes them, dots allowed; repeatable); default: every chip\n"
          "                   a search finds\n"
          "  --rescan S       search again every S seconds (default 300; 0 never)\n"
          "  --every S        a round of readings every S seconds (default 10)\n"
          "  --conversion MS  the conversion wait in milliseconds (default 750, 12 bits)\n"
          "  --csv FILE       append one CSV line per chip and round to FILE (- for standard\n"
          "                   output)\n";
  if (extension.usage) text << extension.usage();
  return text.str();
}

}  // namespace qtm614::logger
