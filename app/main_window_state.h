#pragma once
// The main window's working state, apart from its controls. The window class inherits it. The two
// fields the 1-Wire layer reads (sChipID, liSessHdl) come from that layer's OneWireWindowFields;
// it knows nothing of the others.

#include <cstdint>
#include <string>

#include "conversions/smallhelpers.h"
#include "onewire/tmex_support.h"
#include "onewire/window_fields.h"

struct MainWindowState : OneWireWindowFields {
  std::uint8_t bTmp = 0;
  bool boTmp = false;
  bool boSessionValid = false;
  bool boGoodChipID0 = false;
  bool boReadingRepeatedly = false;
  bool boStartParamsOkay = false;
  std::uint16_t wWaitBetweenHalvesOfTtureRead = 0;
  std::uint16_t wSecsBtwReads = 0;
  TudrTMExtenStrtSessPlusTMSetup udrTMExtenStrtSessPlusTMSetupTmp;
  TudrReadScratchpad udrReadScratchpadTmp;
  std::int32_t liTmp = 0;
  std::int32_t liEvents = 0;
  std::int32_t liCycles = 0;
  std::string sTmp;
  std::uint16_t wTmp = 0;
  std::int16_t siTmp = 0;
  std::int16_t siPortNum = 0;
  std::int16_t siAdapterType = 0;
  std::int16_t siWaitABitTimeouts = 0;
  TudrTryTMEx0 udrTmpTryTMEx0;
  TudrTwoStrings udrTwoStrings_Tmp;
  TudrTwoStrings udrTwoStrings_Tmp2;
  TudrTMEXROM udrTMEXROMTmp;
};
