/*
 * Scans a 1-Wire network once and prints a line per chip, or lists the ports of a type. scanMain
 * parses the arguments into a ScanTarget and passes it to runScan, which opens a session, sets up
 * the bus, searches, has the thermometers found read in one round and merges their results back
 * into the list of chips. Chip lines go to out and errors to err, and the exit status tells
 * whether something failed. Argument parsing, port usage, family names and temperature digits are
 * exported for use by other tools.
 */
#include "tools/qtm614-scan/scan.h"

#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/strtoint/str_to_int.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/rom_id.h"
#include "platform/tmex/serial_path.h"
#include "platform/tmex/temperature_round.h"
#include "platform/tmex/tmex_api.h"

namespace qtm614::scan {
namespace {

constexpr const char* kProgramName = "qtm614-scan";

using tmex::RomId;

// Longest conversion (12 bits, 750 ms) and some room.
constexpr std::uint32_t kConversionWaitMs = 800;

// The range is checked before narrowing; otherwise a number such as 70000 would silently become a
// different port.
std::optional<std::int16_t> asInt16(const std::string& text) {
  const std::optional<std::int32_t> v = strToInt(text);
  if (!v || *v < std::numeric_limits<std::int16_t>::min() ||
      *v > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*v);
}

std::string celsius(std::int32_t sixteenths) { return celsiusDigits(sixteenths) + " C"; }

// Why a chip of the round has no temperature.
std::string problem(const tmex::ChipReading& r) {
  // The same status can arise in either step of a reading, so the message names the one that
  // failed.
  const char* step = r.duringConversion ? "Convert T" : "Read Scratchpad";
  switch (r.status) {
    case tmex::ChipStatus::Ok:
      break;
    case tmex::ChipStatus::Crc:
      return "scratchpad CRC error";
    case tmex::ChipStatus::Absent:
      return std::string("chip did not answer at ") + step;
    case tmex::ChipStatus::Short:
      return std::string("bus shorted during ") + step;
    case tmex::ChipStatus::PowerOn:
      return "the scratchpad holds the power-on value: the conversion did not run";
    case tmex::ChipStatus::Adapter:
      return std::string("adapter failed at ") + step + " (" + std::to_string(r.code) + ")";
  }
  // Reached for Ok, which has no problem to describe.
  return {};
}

// The library's messages go to the scanner's error stream under its own name while it scans.
class DiagnosticsTo {
 public:
  // The sink holds err by reference, so the stream must outlive this object.
  explicit DiagnosticsTo(std::ostream& err) {
    tmex::setDiagnosticSink(
        [&err](const tmex::Diagnostic& d) { err << kProgramName << ": " << d.text << "\n"; });
  }
  // Installs an empty sink, so that no later message reaches the captured stream. A sink that was
  // set before this object is not restored.
  ~DiagnosticsTo() { tmex::setDiagnosticSink({}); }
  DiagnosticsTo(const DiagnosticsTo&) = delete;
  DiagnosticsTo& operator=(const DiagnosticsTo&) = delete;
};

// The caller must have checked that adapter.listPorts is set. Having no ports is a successful
// answer; only a listing that could not be made fails.
int listPorts(const tmex::AdapterDescriptor& adapter, std::ostream& out, std::ostream& err) {
  const tmex::PortListing listing = adapter.listPorts();
  if (!listing.ok) {
    err << kProgramName << ": cannot list the ports of type " << adapter.portType << ": "
        << listing.reason << "\n";
    return kExitFailed;
  }
  if (listing.ports.empty()) out << "No ports of type " << adapter.portType << " found.\n";
  for (const std::int16_t port : listing.ports) {
    out << adapter.portType << " " << port;
    // devicePath is optional in a descriptor; without it the line ends after the number.
    if (adapter.devicePath != nullptr) out << "  " << adapter.devicePath(port);
    out << "\n";
  }
  return kExitOk;
}

std::string where(const ScanTarget& t) {
  if (!t.devicePath.empty()) return t.devicePath;
  return "port " + std::to_string(t.portNum) + " of type " + std::to_string(t.portType);
}

}  // namespace

// The sign is split off first because integer division would lose it between -1 and 0: -8 has
// magnitude 8, giving 0 and 8 * 625 = 5000, printed as "-0.5000". One sixteenth is 0.0625, hence
// 625 ten-thousandths, and %04d keeps the leading zero: 17 prints as "1.0625".
std::string celsiusDigits(std::int32_t sixteenths) {
  const bool negative = sixteenths < 0;
  const std::int32_t magnitude = negative ? -sixteenths : sixteenths;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%04d", negative ? "-" : "", magnitude / 16,
                (magnitude % 16) * 625);
  return text;
}

ParsedArguments parseArguments(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    return ParsedArguments{std::nullopt, "expected TYPE and NUMBER"};
  }
  const std::optional<std::int16_t> type = asInt16(args[0]);
  if (!type) return ParsedArguments{std::nullopt, "bad port type \"" + args[0] + "\""};
  const tmex::AdapterDescriptor* adapter = tmex::findAdapter(*type);
  if (args.size() == 1) {
    // TYPE alone is accepted only for an adapter that can list its ports; for others the number is
    // still missing.
    if (adapter != nullptr && adapter->listPorts != nullptr) {
      return ParsedArguments{ScanTarget{*type, 0, {}, true}, {}};
    }
    return ParsedArguments{std::nullopt, "expected TYPE and NUMBER"};
  }
  const std::optional<std::int16_t> number = asInt16(args[1]);
  // The number is tried first, so "3" is a port number even for an adapter that takes paths. Text
  // that is no 16-bit number becomes a path only if the adapter takes paths and the text is not
  // empty.
  if (!number && adapter != nullptr && adapter->takesDevicePath && !args[1].empty()) {
    return ParsedArguments{ScanTarget{*type, kPathPortNum, args[1]}, {}};
  }
  if (!number) return ParsedArguments{std::nullopt, "bad port number \"" + args[1] + "\""};
  return ParsedArguments{ScanTarget{*type, *number}, {}};
}

std::string usageText() {
  std::ostringstream text;
  text << "usage: " << kProgramName << " TYPE NUMBER\n";
  text << portUsage(kProgramName, "");
  return text.str();
}

std::string portUsage(const std::string& program, const std::string& rest) {
  std::ostringstream text;
  std::string pathTypes;
  std::string listTypes;
  // The type lists are gathered in a pass of their own, because the synopsis lines that quote them
  // come before the table of types.
  for (const tmex::AdapterDescriptor* a : tmex::builtInAdapters()) {
    if (a->takesDevicePath) {
      pathTypes += (pathTypes.empty() ? "" : ", ") + std::to_string(a->portType);
    }
    if (a->listPorts != nullptr) {
      listTypes += (listTypes.empty() ? "" : ", ") + std::to_string(a->portType);
    }
  }
  if (!pathTypes.empty()) {
    text << "       " << program << " TYPE PATH" << rest << "   (type " << pathTypes << ")\n";
  }
  if (!listTypes.empty() && rest.empty()) {
    text << "       " << program << " TYPE        (type " << listTypes << ")\n";
  }
  text << "  TYPE    the port type, and what its NUMBER means:\n";
  for (const tmex::AdapterDescriptor* a : tmex::builtInAdapters()) {
    // Room for the widest 16-bit value, "-32768", and its terminator.
    char type[8];
    std::snprintf(type, sizeof type, "%4d", a->portType);
    text << "        " << type << "  " << a->name << "\n";
    text << "              NUMBER: " << a->numbers << "\n";
  }
  if (const tmex::AdapterDescriptor* other = tmex::fallbackAdapter()) {
    text << "       other  " << other->name << "\n";
    text << "              NUMBER: " << other->numbers << "\n";
  }
  if (!pathTypes.empty()) {
    text << "  PATH    the adapter's device path (for example " << tmex::kSerialPathExample
         << ")\n";
  }
  if (!listTypes.empty() && rest.empty()) {
    text << "  TYPE alone lists the ports of that type that exist\n";
  }
  return text.str();
}

std::string familyName(std::uint8_t family) {
  switch (family) {
    case 0x10:
      return "DS18S20";
    case 0x22:
      return "DS1822";
    case 0x28:
      return "DS18B20";
    case 0x3B:
      return "DS1825";
    case 0x42:
      return "DS28EA00";
    // Two upper-case hexadecimal digits: 0x05 gives "family 05h".
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "family %02Xh", family);
      return text;
    }
  }
}

int runScan(const ScanTarget& target, std::ostream& out, std::ostream& err) {
  // Declared before the first library call, so that messages from all of them are caught and every
  // return removes the sink again.
  const DiagnosticsTo diagnostics(err);
  const tmex::AdapterDescriptor* adapter = tmex::findAdapter(target.portType);
  if (target.listPorts) {
    if (adapter != nullptr && adapter->listPorts != nullptr) return listPorts(*adapter, out, err);
    err << kProgramName << ": port type " << target.portType << " cannot list its ports\n";
    return kExitFailed;
  }
  // The path has to be bound before the session starts, since the session call is given only the
  // port number and type.
  if (!target.devicePath.empty()) {
    tmex::bindPortPath(target.portType, target.portNum, target.devicePath);
  }
  const std::int32_t session = TMExtendedStartSession(target.portNum, target.portType, nullptr);
  // Tested ahead of the general check below so that a missing driver gets its own message. Past
  // both checks the session is positive, and every later return must end it.
  if (session == tmex::kNoDriver) {
    err << kProgramName << ": no driver for port type " << target.portType << "\n";
    return kExitFailed;
  }
  if (session <= 0) {
    err << kProgramName << ": " << where(target) << " is not available";
    // The hint explains port numbers, so it is left out when the user gave a path.
    if (adapter != nullptr && target.devicePath.empty()) {
      err << " (type " << target.portType << " takes " << adapter->numbers << ")";
    }
    if (session < 0) err << ", error " << session;
    err << "\n";
    return kExitFailed;
  }

  int status = kExitOk;
  const std::int16_t setup = TMSetup(session);
  if (setup != tmex::kSetupReady) {
    err << kProgramName << ": " << where(target) << ": ";
    if (setup == tmex::kSetupShorted) {
      err << "the 1-Wire bus is shorted\n";
    } else if (setup == tmex::kSetupNoAdapter) {
      err << "no adapter answered\n";
    } else {
      err << "set-up failed, error " << setup << "\n";
    }
    TMEndSession(session);
    return kExitFailed;
  }

  // A failed search does not return: the chips in its result are still read and listed below, and
  // status keeps the failure.
  const tmex::SearchOutcome found = tmex::searchNetwork(session);
  if (found.status == tmex::kSetupShorted) {
    err << kProgramName << ": " << where(target) << ": the 1-Wire bus is shorted\n";
    status = kExitFailed;
  } else if (found.status < 0) {
    err << kProgramName << ": " << where(target) << ": search failed, error " << found.status;
    // An empty meaning would leave bare brackets, so it is left out.
    if (*tmex::errorMeaning(found.status) != '\0')
      err << " (" << tmex::errorMeaning(found.status) << ")";
    err << "\n";
    status = kExitFailed;
  } else if (found.roms.empty()) {
    out << "No chips found on " << where(target) << ".\n";
  }

  // Every thermometer converted at once, then read.
  std::vector<RomId> thermometers;
  for (const RomId rom : found.roms) {
    if (tmex::isThermometer(tmex::romFamily(rom))) thermometers.push_back(rom);
  }
  tmex::RoundOptions round;
  round.conversionMs = kConversionWaitMs;
  const tmex::RoundResult readings = tmex::readTemperatures(session, thermometers, round);
  // A merge of two lists in the same order: next moves on only when the chip at hand is the one
  // the next reading belongs to. With thermometers A and C and another chip B found as A, B, C,
  // the readings are A, C; at B the next reading is C's, so B is printed without a temperature and
  // next waits for C.
  std::size_t next = 0;
  for (const RomId rom : found.roms) {
    out << tmex::romToHex(rom) << "  " << familyName(tmex::romFamily(rom));
    if (next < readings.chips.size() && readings.chips[next].rom == rom) {
      const tmex::ChipReading& r = readings.chips[next++];
      if (r.status == tmex::ChipStatus::Ok) {
        out << "  " << celsius(r.sixteenths);
      } else {
        out << "  (temperature not read: " << problem(r) << ")";
        // One failed reading makes the exit status a failure, but the remaining chips are still
        // printed.
        status = kExitFailed;
      }
    }
    out << "\n";
  }
  TMEndSession(session);
  return status;
}

int scanMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help counts only as the sole argument. Asked for, it goes to out with success; after bad
  // arguments the same text follows the error on err with kExitUsage.
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << usageText();
    return kExitOk;
  }
  const ParsedArguments parsed = parseArguments(args);
  if (!parsed.target) {
    err << kProgramName << ": " << parsed.error << "\n" << usageText();
    return kExitUsage;
  }
  return runScan(*parsed.target, out, err);
}

}  // namespace qtm614::scan
