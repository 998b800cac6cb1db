#pragma once
// qtm614-scan: lists the chips on a 1-Wire network, one line each: the ROM ID as 16 hexadecimal
// digits, most significant byte first (the way the program's chip ID box takes it), the family
// name and, for thermometers, the temperature of a conversion done there and then.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qtm614::scan {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // no driver, no such port, shorted bus, a failed reading
inline constexpr int kExitUsage = 2;

struct ScanTarget {
  std::int16_t portType = 0;
  std::int16_t portNum = 0;
  std::string devicePath = {};  // a device path given instead of a number: bound to portNum
  bool listPorts = false;       // TYPE alone: list the ports of the type instead of scanning
};

// The port number a device path given instead of a number is bound to; no standard device maps
// to it.
inline constexpr std::int16_t kPathPortNum = 999;

struct ParsedArguments {
  std::optional<ScanTarget> target;
  std::string error;  // why the arguments were refused, when target is empty
};

// The arguments after the program name.
ParsedArguments parseArguments(const std::vector<std::string>& args);

// Family code -> name ("DS18B20"), or "family XXh" for one this tool does not know.
std::string familyName(std::uint8_t family);

// A temperature in sixteenths of a degree as degrees with its four exact decimals ("-10.2500").
std::string celsiusDigits(std::int32_t sixteenths);

// Scans the network, writing the chip lines to out and errors to err; returns the exit status.
// Waits for conversions through the installed clock.
int runScan(const ScanTarget& target, std::ostream& out, std::ostream& err);

// The usage text, from the registry's descriptors.
std::string usageText();

// The lines of a usage text after its first that the registry's descriptors give: the port
// types, what their numbers mean, device paths. rest follows "TYPE PATH" in the synopsis line
// (a program with further arguments); with rest given, listing the ports is left out.
std::string portUsage(const std::string& program, const std::string& rest);

// The whole program: arguments, usage text, scan.
int scanMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qtm614::scan
