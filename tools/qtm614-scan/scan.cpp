#include "tools/qtm614-scan/scan.h"

#include <array>
#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/strtoint/str_to_int.h"
#include "platform/tmex/crc8.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/rom_id.h"
#include "platform/tmex/serial_path.h"
#include "platform/tmex/tmex_api.h"

namespace qtm614::scan {
namespace {

constexpr const char* kProgramName = "qtm614-scan";

using tmex::RomId;

// Longest conversion (12 bits, 750 ms) and some room.
constexpr std::uint32_t kConversionWaitMs = 800;

std::optional<std::int16_t> asInt16(const std::string& text) {
  const std::optional<std::int32_t> v = strToInt(text);
  if (!v || *v < std::numeric_limits<std::int16_t>::min() ||
      *v > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*v);
}

enum class Coding { None, Sixteenths, Halves };

Coding codingOf(std::uint8_t family) {
  switch (family) {
    case 0x28:
    case 0x22:
    case 0x3B:
    case 0x42:
      return Coding::Sixteenths;
    case 0x10:
      return Coding::Halves;
    default:
      return Coding::None;
  }
}

std::string celsius(std::int32_t sixteenths) {
  const bool negative = sixteenths < 0;
  const std::int32_t magnitude = negative ? -sixteenths : sixteenths;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%04d C", negative ? "-" : "", magnitude / 16,
                (magnitude % 16) * 625);
  return text;
}

struct Temperature {
  std::optional<std::int32_t> sixteenths;
  std::string problem;
};

Temperature failure(std::string what, std::int16_t code) {
  return Temperature{std::nullopt, what + " (" + std::to_string(code) + ")"};
}

// One conversion and one scratchpad read of the chip, through the entry points. The strong
// pull-up is armed to follow Convert T, so parasite-powered chips convert as well.
Temperature readTemperature(std::int32_t session, RomId rom, Coding coding) {
  static std::array<std::uint8_t, 15362> state{};
  std::array<std::int16_t, 10> romBuffer{};
  for (int k = 0; k < 8; ++k) romBuffer[static_cast<std::size_t>(k)] = tmex::romByte(rom, k);

  std::int16_t r = TMRom(session, state.data(), romBuffer.data());
  if (r < 0) return failure("TMRom failed", r);
  r = TMAccess(session, state.data());
  if (r <= 0) return failure(r == 0 ? "chip did not answer" : "TMAccess failed", r);
  const bool armed = TMOneWireLevel(session, 0, 1, 2) == tmex::kLevelStrongPullUp;
  if (!armed) {
    // An adapter that cannot arm the pull-up may count the level call as the end of the
    // addressing (port type 20 sends the addressing with the next byte): address again.
    r = TMAccess(session, state.data());
    if (r <= 0) return failure(r == 0 ? "chip did not answer" : "TMAccess failed", r);
  }
  r = TMTouchByte(session, 0x44);
  if (r == tmex::kTouchShorted) return Temperature{std::nullopt, "bus shorted during Convert T"};
  if (r < 0) return failure("Convert T failed", r);
  sleepMs(kConversionWaitMs);
  if (armed) TMOneWireLevel(session, 0, 0, 0);

  r = TMAccess(session, state.data());
  if (r <= 0) return failure(r == 0 ? "chip did not answer" : "TMAccess failed", r);
  r = TMTouchByte(session, 0xBE);
  if (r == tmex::kTouchShorted) {
    return Temperature{std::nullopt, "bus shorted during Read Scratchpad"};
  }
  if (r < 0) return failure("Read Scratchpad failed", r);
  std::array<std::uint8_t, 9> pad{};
  for (std::uint8_t& b : pad) {
    r = TMTouchByte(session, 0xFF);
    if (r < 0) return failure("scratchpad read failed", r);
    b = static_cast<std::uint8_t>(r);
  }
  if (tmex::crc8(std::span<const std::uint8_t>(pad.data(), 8)) != pad[8]) {
    return Temperature{std::nullopt, "scratchpad CRC error"};
  }
  const auto raw = static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
  return Temperature{coding == Coding::Halves ? raw * 8 : std::int32_t{raw}, {}};
}

// The library's messages go to the scanner's error stream under its own name while it scans.
class DiagnosticsTo {
 public:
  explicit DiagnosticsTo(std::ostream& err) {
    tmex::setDiagnosticSink(
        [&err](const tmex::Diagnostic& d) { err << kProgramName << ": " << d.text << "\n"; });
  }
  ~DiagnosticsTo() { tmex::setDiagnosticSink({}); }
  DiagnosticsTo(const DiagnosticsTo&) = delete;
  DiagnosticsTo& operator=(const DiagnosticsTo&) = delete;
};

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

ParsedArguments parseArguments(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    return ParsedArguments{std::nullopt, "expected TYPE and NUMBER"};
  }
  const std::optional<std::int16_t> type = asInt16(args[0]);
  if (!type) return ParsedArguments{std::nullopt, "bad port type \"" + args[0] + "\""};
  const tmex::AdapterDescriptor* adapter = tmex::findAdapter(*type);
  if (args.size() == 1) {
    if (adapter != nullptr && adapter->listPorts != nullptr) {
      return ParsedArguments{ScanTarget{*type, 0, {}, true}, {}};
    }
    return ParsedArguments{std::nullopt, "expected TYPE and NUMBER"};
  }
  const std::optional<std::int16_t> number = asInt16(args[1]);
  if (!number && adapter != nullptr && adapter->takesDevicePath && !args[1].empty()) {
    return ParsedArguments{ScanTarget{*type, kPathPortNum, args[1]}, {}};
  }
  if (!number) return ParsedArguments{std::nullopt, "bad port number \"" + args[1] + "\""};
  return ParsedArguments{ScanTarget{*type, *number}, {}};
}

std::string usageText() {
  std::ostringstream text;
  text << "usage: " << kProgramName << " TYPE NUMBER\n";
  std::string pathTypes;
  std::string listTypes;
  for (const tmex::AdapterDescriptor* a : tmex::builtInAdapters()) {
    if (a->takesDevicePath) {
      pathTypes += (pathTypes.empty() ? "" : ", ") + std::to_string(a->portType);
    }
    if (a->listPorts != nullptr) {
      listTypes += (listTypes.empty() ? "" : ", ") + std::to_string(a->portType);
    }
  }
  if (!pathTypes.empty()) {
    text << "       " << kProgramName << " TYPE PATH   (type " << pathTypes << ")\n";
  }
  if (!listTypes.empty()) {
    text << "       " << kProgramName << " TYPE        (type " << listTypes << ")\n";
  }
  text << "  TYPE    the port type, and what its NUMBER means:\n";
  for (const tmex::AdapterDescriptor* a : tmex::builtInAdapters()) {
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
  if (!listTypes.empty()) text << "  TYPE alone lists the ports of that type that exist\n";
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
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "family %02Xh", family);
      return text;
    }
  }
}

int runScan(const ScanTarget& target, std::ostream& out, std::ostream& err) {
  const DiagnosticsTo diagnostics(err);
  const tmex::AdapterDescriptor* adapter = tmex::findAdapter(target.portType);
  if (target.listPorts) {
    if (adapter != nullptr && adapter->listPorts != nullptr) return listPorts(*adapter, out, err);
    err << kProgramName << ": port type " << target.portType << " cannot list its ports\n";
    return kExitFailed;
  }
  if (!target.devicePath.empty()) {
    tmex::bindPortPath(target.portType, target.portNum, target.devicePath);
  }
  const std::int32_t session = TMExtendedStartSession(target.portNum, target.portType, nullptr);
  if (session == tmex::kNoDriver) {
    err << kProgramName << ": no driver for port type " << target.portType << "\n";
    return kExitFailed;
  }
  if (session <= 0) {
    err << kProgramName << ": " << where(target) << " is not available";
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

  const tmex::SearchOutcome found = tmex::searchNetwork(session);
  if (found.status == tmex::kSetupShorted) {
    err << kProgramName << ": " << where(target) << ": the 1-Wire bus is shorted\n";
    status = kExitFailed;
  } else if (found.status < 0) {
    err << kProgramName << ": " << where(target) << ": search failed, error " << found.status
        << "\n";
    status = kExitFailed;
  } else if (found.roms.empty()) {
    out << "No chips found on " << where(target) << ".\n";
  }

  for (const RomId rom : found.roms) {
    const std::uint8_t family = tmex::romFamily(rom);
    out << tmex::romToHex(rom) << "  " << familyName(family);
    if (const Coding coding = codingOf(family); coding != Coding::None) {
      const Temperature t = readTemperature(session, rom, coding);
      if (t.sixteenths) {
        out << "  " << celsius(*t.sixteenths);
      } else {
        out << "  (temperature not read: " << t.problem << ")";
        status = kExitFailed;
      }
    }
    out << "\n";
  }
  TMEndSession(session);
  return status;
}

int scanMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
