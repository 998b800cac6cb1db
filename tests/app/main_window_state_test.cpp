/*
 * Checks that a newly built MainWindowState starts out zero, false or empty, and that its chip ID
 * entries cut long text. The first test builds the object on storage filled with a non-zero byte,
 * since fresh memory may be zero by chance and hide a missing initialiser. The second assigns a
 * long text to one entry and checks that the other stays empty.
 */
#include "app/main_window_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

// Built on memory full of junk, so a field left uninitialised shows.
TEST(MainWindowState, EveryFieldStartsZeroFalseOrEmpty) {
  // A plain byte array has no alignment guarantee fit for the object, hence alignas.
  alignas(MainWindowState) unsigned char storage[sizeof(MainWindowState)];
  std::memset(storage, 0xA5, sizeof storage);
  // There are no parentheses after the type on purpose: with them the language may zero the memory
  // first, and the junk would be gone.
  auto* s = new (storage) MainWindowState;

  EXPECT_EQ(s->bTmp, 0);
  EXPECT_FALSE(s->boTmp);
  EXPECT_FALSE(s->boSessionValid);
  EXPECT_FALSE(s->boGoodChipID0);
  EXPECT_FALSE(s->boReadingRepeatedly);
  EXPECT_FALSE(s->boStartParamsOkay);
  EXPECT_EQ(s->wWaitBetweenHalvesOfTtureRead, 0);
  EXPECT_EQ(s->wSecsBtwReads, 0);
  EXPECT_EQ(s->udrTMExtenStrtSessPlusTMSetupTmp.liSessHdl, 0);
  EXPECT_EQ(s->udrTMExtenStrtSessPlusTMSetupTmp.sMsgConcise, "");
  EXPECT_EQ(s->udrTMExtenStrtSessPlusTMSetupTmp.sMsgVerbose, "");
  EXPECT_FALSE(s->udrTMExtenStrtSessPlusTMSetupTmp.boSessionValid);
  const TudrReadScratchpad& pad = s->udrReadScratchpadTmp;
  for (const std::uint8_t b : {pad.b0, pad.b1, pad.b2, pad.b3, pad.b4, pad.b5, pad.b6, pad.b7}) {
    EXPECT_EQ(b, 0);
  }
  EXPECT_EQ(pad.sWhereErrSeenC, "");
  EXPECT_EQ(pad.sWhereErrSeenV, "");
  EXPECT_EQ(pad.siErrSeen, 0);
  EXPECT_EQ(pad.sErrMsgC, "");
  EXPECT_EQ(pad.sErrMsgV, "");
  EXPECT_FALSE(pad.boErrSeenL);
  EXPECT_EQ(s->liTmp, 0);
  EXPECT_EQ(s->liEvents, 0);
  EXPECT_EQ(s->liCycles, 0);
  EXPECT_EQ(s->sTmp, "");
  EXPECT_EQ(s->wTmp, 0);
  EXPECT_EQ(s->sChipID[0].str(), "");
  EXPECT_EQ(s->sChipID[1].str(), "");
  EXPECT_EQ(s->liSessHdl, 0);
  EXPECT_EQ(s->siTmp, 0);
  EXPECT_EQ(s->siPortNum, 0);
  EXPECT_EQ(s->siAdapterType, 0);
  EXPECT_EQ(s->siWaitABitTimeouts, 0);
  EXPECT_FALSE(s->udrTmpTryTMEx0.boFail);
  EXPECT_EQ(s->udrTmpTryTMEx0.siResult, 0);
  EXPECT_EQ(s->udrTwoStrings_Tmp.sPass0, "");
  EXPECT_EQ(s->udrTwoStrings_Tmp.sPass1, "");
  EXPECT_EQ(s->udrTwoStrings_Tmp2.sPass0, "");
  EXPECT_EQ(s->udrTwoStrings_Tmp2.sPass1, "");
  EXPECT_EQ(s->udrTMEXROMTmp.sMsgConcise, "");
  EXPECT_EQ(s->udrTMEXROMTmp.sMsgVerbose, "");
  EXPECT_FALSE(s->udrTMEXROMTmp.boErrSeenL);

  // Placement new leaves destruction to the caller; without this call the strings inside would not
  // be released.
  s->~MainWindowState();
}

TEST(MainWindowState, ChipIdEntriesHoldAtMostTwentyCharacters) {
  MainWindowState s;
  s.sChipID[0] = std::string("B1017A3C12646128.extra.text");
  // The 16 digits and ".ext" make exactly 20 characters.
  EXPECT_EQ(s.sChipID[0].str(), "B1017A3C12646128.ext");
  EXPECT_EQ(s.sChipID[1].str(), "");
}

}  // namespace
