/*
 * Opens driver sessions, addresses a chip by its ROM code and reads its scratchpad with a checksum
 * test. The steps depend on one another through globals: the window's chip ID fills siaROM, the
 * ROM call passes siaROM to the driver along with the state buffer, and the access calls reuse
 * that buffer. The scratchpad read therefore belongs after a successful access. Its command goes
 * out on the handle passed in, while the bytes that follow use the main window's handle, so both
 * must name the same open session. Since the buffers are shared, two chips cannot be handled at
 * once.
 */
#include "onewire/tmex_support.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "onewire/ibtmexpw.h"
#include "onewire/window_fields.h"
#include "platform/strtoint/str_to_int.h"

std::uint8_t stabuffForOneWire[kStateBufferSize] = {};
std::int16_t siaROM[10] = {};
// Overwritten by each byte the scratchpad read fetches; a direct call of udrTryTMTouchByteRead
// leaves it alone.
TudrTryTMEx0 udrTmpTryTMExL;
// Only read in this unit. While it is null, FillSIAROM returns false and single-byte reads go out
// with handle 0.
OneWireWindowFields* pOneWireWindowFields = nullptr;

namespace {

constexpr std::int16_t kCmdReadScratchpad = 0xBE;
// Sending all ones leaves the line free for the chip to pull low, so the byte that comes back is
// the chip's data.
constexpr std::int16_t kReadSlots = 0xFF;
constexpr std::int16_t kShortedAnswer = 255;
// Starting value of siErrSeen. It also remains after a checksum mismatch, which has no library
// code, so boErrSeenL is the field that tells success from failure.
constexpr std::int16_t kNoErrorSeen = 999;

// With no main window there is no session: handle 0, which the library rejects.
std::int32_t mainWindowSessionHandle() {
  return pOneWireWindowFields != nullptr ? pOneWireWindowFields->liSessHdl : 0;
}

struct ReadPositionTexts {
  const char* concise;
  const char* verbose;
};

// Scratchpad bytes 0 to 7, then the CRC byte; each text is followed by the error code.
constexpr std::array<ReadPositionTexts, 9> kReadPositionTexts = {{
    {" During TMTouchByte,on attempt to read 1st byte, location 16827a, Dallas Error code was ",
     " TMTouchByte failed, 1st byte of scratchpad (16827b), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 2nd byte, location 16827c, Dallas Error code was ",
     " TMTouchByte failed, 2nd byte of scratchpad (16827d), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 3rdt byte, location 16827e, Dallas Error code was ",
     " TMTouchByte failed, 3rd byte of scratchpad (16827f), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 4th byte, location 16827h, Dallas Error code was ",
     " TMTouchByte failed, 4th byte of scratchpad (16827i), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 5th byte, location 16827j, Dallas Error code was ",
     " TMTouchByte failed, 5th byte of scratchpad (16827k), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 6th byte, location 16827m, Dallas Error code was ",
     " TMTouchByte failed, 6th byte of scratchpad (16827n), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 7th byte, location 16827o, Dallas Error code was ",
     " TMTouchByte failed, 7th byte of scratchpad (16827p), Dallas Error code was "},
    {" During TMTouchByte,on attempt to read 8th (last) byte, location 16827q, Dallas Error code "
     "was ",
     " TMTouchByte failed, 8th (and last, apart from checksum) byte of scratchpad (16827r), "
     "Dallas Error code was "},
    {" During TMTouchByte,on attempt to read checksum byte, location 16827s, Dallas Error code "
     "was ",
     " TMTouchByte failed, fetching checksum byte (16827t), Dallas Error code was "},
}};

}  // namespace

// Starts the session, then sets it up, and fills the texts for whichever step failed. Callers must
// test boSessionValid rather than the handle, because after a failed setup liSessHdl holds the
// setup result, which can be any value except 1.
TudrTMExtenStrtSessPlusTMSetup udrTryTMExendedStartSessionPlusTMSetup(std::int16_t siPortNumL,
                                                                      std::int16_t siAdapterTypeL) {
  TudrTMExtenStrtSessPlusTMSetup udrResult;
  udrResult.sMsgConcise = "- App started ok. (loc16825b)";
  udrResult.sMsgVerbose = "- Application started properly. (loc16825c)";
  udrResult.boSessionValid = true;

  udrResult.liSessHdl = TMExtendedStartSession(siPortNumL, siAdapterTypeL, nullptr);
  if (udrResult.liSessHdl <= 0) {
    udrResult.sMsgConcise =
        "consie ver of... Call of TMExtendedStartSession failed. Change Adapter/ Port/ Chip ID "
        "setting. Close. Restart.";
    udrResult.sMsgVerbose =
        "verbose ver of...Call of TMExtendedStartSession failed. Change Adapter/ Port/ Chip ID "
        "setting. Close. Restart.";
    udrResult.boSessionValid = false;
    return udrResult;
  }

  const std::int16_t siSetupL = TMSetup(udrResult.liSessHdl);
  if (siSetupL != 1) {
    // The caller only ever ends a valid session, so a session that opened but could not be set
    // up is ended here; otherwise it would hold the port until the program exits.
    TMEndSession(udrResult.liSessHdl);
    // Must follow TMEndSession, which still needs the real handle that this line overwrites.
    udrResult.liSessHdl = siSetupL;
    udrResult.sMsgConcise = "consie ver of... Call of TMSetup failed. Shutting down.";
    udrResult.sMsgVerbose = "verbose ver of.... Call of TMSetup failed. Shutting down.";
    udrResult.boSessionValid = false;
  }
  return udrResult;
}

std::string sVerTmex_Support() { return kTmexSupportUnitVers; }

// Converts the ID pair by pair, filling siaROM from the top down, because the text starts with the
// CRC byte and ends with the family code. For "A1B2C3D4E5F60728", element 7 becomes 0xA1 and
// element 0 becomes 0x28.
bool FillSIAROM(std::uint8_t bWhichChip) {
  if (pOneWireWindowFields == nullptr) return false;
  constexpr std::size_t kEntries =
      sizeof(pOneWireWindowFields->sChipID) / sizeof(pOneWireWindowFields->sChipID[0]);
  if (bWhichChip >= kEntries) return false;

  const std::string& sIDL = pOneWireWindowFields->sChipID[bWhichChip].str();
  for (std::size_t bCount = 0; bCount < 8; ++bCount) {
    const std::size_t start = 2 * bCount;
    // A short ID gives an empty pair here; calling substr with a start beyond the end would throw.
    const std::string_view pair =
        start < sIDL.size() ? std::string_view(sIDL).substr(start, 2) : std::string_view();
    const auto value = qtm614::strToInt("$" + std::string(pair));
    if (!value) return false;
    siaROM[7 - bCount] = static_cast<std::int16_t>(*value & 0xFF);
  }
  return true;
}

// Hands over siaROM as it stands, so FillSIAROM must have returned true for the wanted chip
// beforehand.
std::int16_t siInTmexSupp_TMRom(const std::int32_t& liSessH) {
  return TMRom(liSessH, stabuffForOneWire, siaROM);
}

// Takes no ROM code of its own: the chip is the one selected through the same state buffer by the
// preceding siInTmexSupp_TMRom.
std::int16_t siInTmexSupp_TMStrongAccess(const std::int32_t& liSessH) {
  return TMStrongAccess(liSessH, stabuffForOneWire);
}

std::int16_t siInTmexSupp_TMAccess(const std::int32_t& liSessH) {
  return TMAccess(liSessH, stabuffForOneWire);
}

TudrTryTMEx0 udrTryTMTouchByteRead() {
  TudrTryTMEx0 udrResult;
  const std::int16_t r = TMTouchByte(mainWindowSessionHandle(), kReadSlots);
  // Only a negative result is a failure. 255 is a legal data byte here, unlike in the answer to
  // the scratchpad command.
  if (r < 0) {
    udrResult.boFail = true;
    udrResult.siResult = r;
  } else {
    udrResult.boFail = false;
    udrResult.siResult = static_cast<std::int16_t>(r & 0xFF);
  }
  return udrResult;
}

// Sends the command, reads eight data bytes and the CRC byte, then compares checksums. The first
// error stops all further bus traffic and keeps its own code and texts; bytes not yet read stay 0,
// so the data counts only when boErrSeenL is false.
TudrReadScratchpad udrTryTMReadScratchpadAndValidate(std::int32_t liSessH) {
  // The bytes follow one another on the wire with no pause.
  const auto WaitBetweenBytes = [] {};

  TudrReadScratchpad udrResult;
  std::int16_t siErrSeenL = kNoErrorSeen;
  bool boErrSeenL = false;
  std::string sMsgC = "udrTryTMReadScratchPadAndValidate went okay";
  std::string sMsgV = sMsgC;

  const std::int16_t r = TMTouchByte(liSessH, kCmdReadScratchpad);
  if (r == kShortedAnswer) {
    siErrSeenL = kShortedAnswer;
    sMsgC =
        "(tweak):TMTouchByte call returned report that the MicroLan was shorted at time of $BE "
        "command.";
    sMsgV = sMsgC;
    boErrSeenL = true;
  } else if (r < 0) {
    siErrSeenL = r;
    sMsgC = "(tweak):TMTouchByte call returned error code " + std::to_string(r) +
            " at time of $BE command. " + "See TMEX Hardware Specific " +
            "Error Return Code for interpretation.";
    sMsgV = sMsgC;
    boErrSeenL = true;
  }

  // The chip's CRC byte lives only during this call.
  std::uint8_t bCrcFromChipL = 0;
  // Paired by index with kReadPositionTexts: a change of order in one needs the same change in the
  // other, or errors would name the wrong byte.
  std::uint8_t* const targets[kReadPositionTexts.size()] = {
      &udrResult.b0, &udrResult.b1, &udrResult.b2, &udrResult.b3, &udrResult.b4,
      &udrResult.b5, &udrResult.b6, &udrResult.b7, &bCrcFromChipL};
  for (std::size_t position = 0; position < kReadPositionTexts.size(); ++position) {
    if (!boErrSeenL) {
      udrTmpTryTMExL = udrTryTMTouchByteRead();
      if (udrTmpTryTMExL.boFail) {
        siErrSeenL = udrTmpTryTMExL.siResult;
        const std::string code = std::to_string(udrTmpTryTMExL.siResult);
        sMsgC = kReadPositionTexts[position].concise + code;
        sMsgV = kReadPositionTexts[position].verbose + code;
        boErrSeenL = true;
      } else {
        *targets[position] = static_cast<std::uint8_t>(udrTmpTryTMExL.siResult & 0xFF);
      }
    }
    WaitBetweenBytes();
  }

  if (!boErrSeenL) {
    // The arguments run backwards because bCalcChecksum takes the most significant byte first,
    // while the chip sends b0 first.
    const std::uint8_t bCrcL =
        bCalcChecksum(udrResult.b7, udrResult.b6, udrResult.b5, udrResult.b4, udrResult.b3,
                      udrResult.b2, udrResult.b1, udrResult.b0);
    if (bCrcL != bCrcFromChipL) {
      sMsgC = " Code loc16825a: ReadScratchpad checksum failed.";
      sMsgV =
          " At location 16825a, the Read Scratchpad bytes, when subjected to checksum algorithm, "
          "returned a value that failed to match the checksum sent by the 1-Wire chip.";
      boErrSeenL = true;
    }
  }

  // These two fields get the same filler on success and failure; the error details are in
  // siErrSeen and the message texts.
  udrResult.sWhereErrSeenC = "xx";
  udrResult.sWhereErrSeenV = "xxxxxxxxx";
  udrResult.siErrSeen = siErrSeenL;
  udrResult.sErrMsgC = sMsgC;
  udrResult.sErrMsgV = sMsgV;
  udrResult.boErrSeenL = boErrSeenL;
  return udrResult;
}

std::uint8_t bCalcChecksum(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                           std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7) {
  // The 64 bits in the order they travel on the wire, fed through the 1-Wire CRC-8 register
  // (x^8 + x^5 + x^4 + 1) one bit at a time.
  std::array<bool, 64> baBits{};
  const auto BitsToArray = [&baBits](int bStrt, std::uint8_t bByte) {
    // bStrt is the highest index of the byte's eight places, and the lowest bit goes to the lowest
    // index. The last parameter thus comes first on the wire: 0x28 in b7 sets entries 3 and 5.
    for (int j = 0; j < 8; ++j) baBits[static_cast<std::size_t>(bStrt - 7 + j)] = (bByte >> j) & 1;
  };
  BitsToArray(63, b0);
  BitsToArray(55, b1);
  BitsToArray(47, b2);
  BitsToArray(39, b3);
  BitsToArray(31, b4);
  BitsToArray(23, b5);
  BitsToArray(15, b6);
  BitsToArray(7, b7);

  std::array<bool, 8> iaCRC{};
  for (const bool bit : baBits) {
    // The feedback bit is the register's lowest bit XOR the incoming bit. It enters at places 2, 3
    // and 7, which equals a right shift followed by XOR with 0x8C when t is set. With b0 = 0x80
    // and the other bytes 0, the register stays 0 until the final bit and ends as 0x8C.
    const bool t = iaCRC[0] != bit;
    const std::array<bool, 8> old = iaCRC;
    iaCRC[0] = old[1];
    iaCRC[1] = old[2];
    iaCRC[2] = old[3] != t;
    iaCRC[3] = old[4] != t;
    iaCRC[4] = old[5];
    iaCRC[5] = old[6];
    iaCRC[6] = old[7];
    iaCRC[7] = t;
  }

  unsigned result = 0;
  // Element 0 becomes the lowest bit of the result, matching the bit order in which the chip's CRC
  // byte was read.
  for (std::size_t k = 0; k < iaCRC.size(); ++k) result |= static_cast<unsigned>(iaCRC[k]) << k;
  return static_cast<std::uint8_t>(result);
}
