#pragma once
// The 1-Wire access layer over the eight driver entry points: session start, loading the ROM
// buffer from the chip ID, the addressing calls and the scratchpad read with its CRC-8 check.
// It never shows anything; failures come back in records or as the library's result codes.

#include <cstdint>
#include <string>

struct TudrTMExtenStrtSessPlusTMSetup {
  std::int32_t liSessHdl = 0;
  std::string sMsgConcise;
  std::string sMsgVerbose;
  bool boSessionValid = false;
};

struct TudrTryTMEx0 {
  bool boFail = false;
  std::int16_t siResult = 0;
};

struct TudrTMEXROM {
  std::string sMsgConcise;
  std::string sMsgVerbose;
  bool boErrSeenL = false;
};

struct TudrReadScratchpad {
  std::uint8_t b0 = 0;
  std::uint8_t b1 = 0;
  std::uint8_t b2 = 0;
  std::uint8_t b3 = 0;
  std::uint8_t b4 = 0;
  std::uint8_t b5 = 0;
  std::uint8_t b6 = 0;
  std::uint8_t b7 = 0;
  std::string sWhereErrSeenC;
  std::string sWhereErrSeenV;
  std::int16_t siErrSeen = 0;
  std::string sErrMsgC;
  std::string sErrMsgV;
  bool boErrSeenL = false;
};

inline constexpr char kTmexSupportUnitVers[] = "29 Aug 16**B**";

// The driver's state buffer; only its address is ever used.
inline constexpr int kStateBufferSize = 15362;
extern std::uint8_t stabuffForOneWire[kStateBufferSize];

// The ROM buffer handed to TMRom: element 0 the family code ... element 7 the ROM CRC byte, one
// byte value per element. Elements 8 and 9 are never written.
extern std::int16_t siaROM[10];

// The latest single-byte read.
extern TudrTryTMEx0 udrTmpTryTMExL;

// Opens a session and sets it up. On failure liSessHdl holds the failing call's result.
TudrTMExtenStrtSessPlusTMSetup udrTryTMExendedStartSessionPlusTMSetup(std::int16_t siPortNumL,
                                                                      std::int16_t siAdapterTypeL);

std::string sVerTmex_Support();

// Loads siaROM[7..0] from the chip ID entry bWhichChip of the main window, two hex digits per
// element. Returns false when a pair does not convert (or there is no such entry): the elements
// filled before it keep their new values, the rest their old ones. No bus call may follow a
// false result.
[[nodiscard]] bool FillSIAROM(std::uint8_t bWhichChip);

// Thin wrappers: the library's result is returned unchanged.
std::int16_t siInTmexSupp_TMRom(const std::int32_t& liSessH);
std::int16_t siInTmexSupp_TMStrongAccess(const std::int32_t& liSessH);
std::int16_t siInTmexSupp_TMAccess(const std::int32_t& liSessH);

// Sends Read Scratchpad with liSessH, reads the nine bytes with the main window's session handle
// and checks the CRC-8.
TudrReadScratchpad udrTryTMReadScratchpadAndValidate(std::int32_t liSessH);

// Reads one byte with the main window's session handle.
TudrTryTMEx0 udrTryTMTouchByteRead();

// The 1-Wire CRC-8 of the 64-bit value b0 (most significant byte) ... b7 (least significant byte),
// taken from the least significant bit up.
std::uint8_t bCalcChecksum(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                           std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7);
