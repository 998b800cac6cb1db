#pragma once
// Result codes of the entry points (besides the positive results each one documents).

#include <cstdint>

namespace qtm614::tmex {

inline constexpr std::int16_t kBadArgument = -2;   // a null ROM buffer, a level out of range
inline constexpr std::int16_t kNotSupported = -3;  // the adapter cannot do it; program pulse
inline constexpr std::int16_t kNoDevice = -7;      // reserved for adapters; the core never uses it
inline constexpr std::int16_t kAdapterFailure = -12;   // I/O error, time-out, unexpected answer
inline constexpr std::int16_t kInvalidSession = -200;  // unknown or ended handle
inline constexpr std::int16_t kNoDriver = -201;        // no driver for the port type

// What a negative code means, for a person reading a tool's message ("" for a code not listed).
inline constexpr const char* errorMeaning(std::int16_t code) {
  switch (code) {
    case kBadArgument:
      return "a bad argument";
    case kNotSupported:
      return "not supported by this adapter";
    case kNoDevice:
      return "no such device";
    case kAdapterFailure:
      return "adapter communication failure: it stopped answering, or answered what cannot be "
             "right";
    case kInvalidSession:
      return "the session is not open";
    case kNoDriver:
      return "no driver for this port type";
    default:
      return "";
  }
}

// TMSetup
inline constexpr std::int16_t kSetupReady = 1;
inline constexpr std::int16_t kSetupNoAdapter = 0;
inline constexpr std::int16_t kSetupShorted = 2;

// TMTouchByte answers this when the bus was shorted during the byte.
inline constexpr std::int16_t kTouchShorted = 255;

// Port types with a built-in driver.
inline constexpr std::int16_t kSimulatedPortType = 0;
inline constexpr std::int16_t kDs2480bPortType = 5;
inline constexpr std::int16_t kW1NetlinkPortType = 20;  // ours: Linux w1 masters over netlink
// Our DS2480B driver on every system, whoever serves type 5; no vendor adapter uses this number.
inline constexpr std::int16_t kOurDs2480bPortType = 105;

// TMOneWireLevel arguments and results.
inline constexpr std::int16_t kLevelOperationSet = 0;
inline constexpr std::int16_t kLevelOperationRead = 1;
inline constexpr std::int16_t kLevelNormal = 0;
inline constexpr std::int16_t kLevelStrongPullUp = 1;
inline constexpr std::int16_t kLevelBreak = 2;
inline constexpr std::int16_t kLevelProgramPulse = 3;
inline constexpr std::int16_t kPrimeNow = 0;
inline constexpr std::int16_t kPrimeAfterNextBit = 1;
inline constexpr std::int16_t kPrimeAfterNextByte = 2;

}  // namespace qtm614::tmex
