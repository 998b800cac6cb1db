// The reading cycle: one temperature reading from addressing the chip to centi-kelvin, and the
// conversion wait, which naps and lets the windows work while the chip converts.

#include <cstdint>
#include <optional>
#include <string>

#include "app/qtm614u1.h"
#include "conversions/ttureconversions.h"
#include "onewire/ibtmexpw.h"
#include "onewire/tmex_support.h"
#include "platform/clock/clock.h"
#include "platform/gui/application.h"
#include "platform/msgbox/message_box.h"
#include "platform/strtoint/str_to_int.h"
#include "readings/readings_window.h"
#include "readings/tture_reading_line.h"

namespace {

constexpr char kWrongFamilyMsg[] =
    "The chip ID currently specified by the hard coded constant near the top of the program has "
    "a \"chip family code\" which this program cannot work with. (It can only handle chips from "
    "family code $28, i.e. DS18B20s. Alterations to make it capable of dealing with family code "
    "$10 would not be difficult.) Application will close.";

std::string sNum(std::int16_t siL) { return std::to_string(siL); }

// Characters 15 and 16 (counting from 1) of the chip ID: its family code; fewer when it is short.
std::string sFamilyPart(const std::string& sChipIDL) {
  return sChipIDL.size() > 14 ? sChipIDL.substr(14, 2) : std::string();
}

}  // namespace

std::int32_t Tqtm614f1::TakeTtureReading() {
  bool boErrSeen = false;
  std::uint8_t bTtureLo = 0;
  std::uint8_t bTtureHi = 0;
  std::uint16_t wTtureCentiK = 0;
  bTmp = 0;

  // Loads the ROM buffer and hands it to the library (steps 1 and 7). A chip ID that does not
  // convert stops the reading before any bus call is made with a half-converted ROM.
  auto boAddressL = [this]() {
    if (!FillSIAROM(bTmp)) {
      meMsgs->insertLine(0, "Chip ID \"" + sChipID[bTmp].str() +
                                "\" is not 16 hexadecimal digits: no reading taken.");
      return false;
    }
    siTmp = siInTmexSupp_TMRom(liSessHdl);
    if (siTmp < 0) {
      meMsgs->insertLine(0, "TMRom call returned an error:" + sNum(siTmp));
      return false;
    }
    return true;
  };

  // 1. Address the chip.
  boErrSeen = !boAddressL();

  // 2. Select it.
  if (!boErrSeen) {
    siTmp = siInTmexSupp_TMStrongAccess(liSessHdl);
    if (siTmp == 0) {
      udrTwoStrings_Tmp = udrTwoStrings_CodedTime(qtm614::localNow());
      PostConcise(udrTwoStrings_Tmp.sPass0 + " at loc16823a TMStrongAccess " +
                  "error code says chip not present.");
      meMsgs->insertLine(0, udrTwoStrings_Tmp.sPass1 +
                                "TMStrongAccess call returned zero, indicating " +
                                "that the specified chip not on the MicroLan.");
      boErrSeen = true;
    } else if (siTmp < 0) {
      meMsgs->insertLine(0, "TMStrongAccess call returned error code " + sNum(siTmp));
      boErrSeen = true;
    }
  }

  // 3. Start the conversion.
  if (!boErrSeen) {
    siTmp = TMTouchByte(liSessHdl, 0x44);
    if (siTmp == 255) {
      meMsgs->insertLine(
          0,
          "TMTouchByte call returned report that the MicroLan was shorted at time of $44 command.");
      boErrSeen = true;
    } else if (siTmp < 0) {
      meMsgs->insertLine(0, "TMTouchByte call returned error code " + sNum(siTmp) +
                                " at time of $44 command. " + "See TMEX Hardware Specific " +
                                "Error Return Code for interpretation.");
      boErrSeen = true;
    }
  }

  // 4. Power it.
  if (!boErrSeen) {
    siTmp = TMOneWireLevel(liSessHdl, 0, 1, 0);
    if (siTmp < 0) {
      meMsgs->insertLine(0, "TMOneWireLevel call to set strong pull up returned error code " +
                                sNum(siTmp) + " See TMEX API Help " + "for interpretation.");
      boErrSeen = true;
    }
  }

  // 5. Wait. Closing during the wait has ended the session: no further bus call.
  if (!boErrSeen) {
    WaitABit(wWaitBetweenHalvesOfTtureRead);
    if (closingBegun) return kNoReading;
  }

  // 6. Release the pull-up.
  if (!boErrSeen) {
    siTmp = TMOneWireLevel(liSessHdl, 0, 0, 0);
    if (siTmp < 0) {
      meMsgs->insertLine(0, "TMOneWireLevel call to clear strong pull up returned error code " +
                                sNum(siTmp) + " See TMEX API Help " + "for interpretation.");
      boErrSeen = true;
    }
  }

  // 7. Address the chip again (the chip ID may have been edited during the wait).
  if (!boErrSeen) boErrSeen = !boAddressL();

  // 8. Select it for the scratchpad read.
  if (!boErrSeen) {
    siTmp = siInTmexSupp_TMAccess(liSessHdl);
    if (siTmp == 0) {
      meMsgs->insertLine(
          0,
          "2nd TMAccess call returned zero, indicating that no chips were seen on the MicroLan.");
      boErrSeen = true;
    } else if (siTmp < 0) {
      meMsgs->insertLine(0, "2nd TMAccess call returned error code " + sNum(siTmp));
      boErrSeen = true;
    }
  }

  // 9. Read the scratchpad; its own text tells why it failed, so no failing reading is silent.
  if (!boErrSeen) {
    udrReadScratchpadTmp = udrTryTMReadScratchpadAndValidate(liSessHdl);
    boErrSeen = udrReadScratchpadTmp.boErrSeenL;
    bTtureLo = udrReadScratchpadTmp.b0;
    bTtureHi = udrReadScratchpadTmp.b1;
    if (boErrSeen) meMsgs->insertLine(0, udrReadScratchpadTmp.sErrMsgV);
  }

  // 10. Show the raw values, check the family code and convert.
  if (!boErrSeen) {
    if (cbShowRawValues->isChecked() && ReadingsF1 != nullptr) {
      ReadingsF1->meReadings->insertLine(
          0, "^^^The raw values from the chip were: " + std::to_string(bTtureHi) + "  " +
                 std::to_string(bTtureLo) + " (Basis of value shown above)");
    }
    // Taken before the family check: closing the window overwrites the shared scratch fields.
    const std::string sFamilyL = sFamilyPart(sChipID[bTmp].str());
    // The pair converted in FillSIAROM, so it converts here too.
    const std::optional<std::int32_t> liFamilyL = qtm614::strToInt("$" + sFamilyL);
    const auto bChipFamL = static_cast<std::uint8_t>(liFamilyL.value_or(0) & 0xFF);
    if (sFamilyL != "28") {
      qtm614::showMessage(kWrongFamilyMsg);
      close();
    }
    wTtureCentiK = wRawTtureToCentiK(bTtureLo, bTtureHi, bChipFamL);
  }

  // 11. The reading, or the no-reading value.
  return boErrSeen ? kNoReading : wTtureCentiK;
}

void Tqtm614f1::WaitABit(std::uint16_t wMs) {
  constexpr std::uint32_t MsPerNap = 150;
  // Wider than wMs, so that 65535 ms ends (after 437 naps) instead of wrapping.
  std::uint32_t wMsDone = 0;
  do {
    qtm614::sleepMs(MsPerNap);
    qtm614::processMessages();
    wMsDone += MsPerNap;
    // Closing has begun in the pump: end the wait at this nap.
    if (closingBegun) return;
  } while (wMsDone < wMs);
}
