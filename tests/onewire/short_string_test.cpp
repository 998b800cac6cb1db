#include "onewire/short_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "onewire/main_window_state.h"

namespace {

struct TruncationCase {
  std::string assigned;
  std::string kept;
};

class ShortStringTruncation : public testing::TestWithParam<TruncationCase> {};

TEST_P(ShortStringTruncation, KeepsAtMostTheFirstTwentyCharacters) {
  const TruncationCase& c = GetParam();
  qtm614::ShortString<20> fromString;
  fromString = c.assigned;
  const qtm614::ShortString<20> constructed(c.assigned);
  qtm614::ShortString<20> fromLiteral;
  fromLiteral = c.assigned.c_str();

  const qtm614::ShortString<20>* const all[] = {&fromString, &constructed, &fromLiteral};
  for (const auto* text : all) {
    EXPECT_EQ(text->str(), c.kept);
    EXPECT_EQ(text->size(), c.kept.size());
    EXPECT_TRUE(*text == c.kept);
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ((*text)[i], c.kept[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortStringTruncation,
    testing::Values(TruncationCase{"", ""}, TruncationCase{"28", "28"},
                    TruncationCase{"B1017A3C12646128", "B1017A3C12646128"},
                    TruncationCase{"1111.2222.3333.4444", "1111.2222.3333.4444"},
                    TruncationCase{"12345678901234567890", "12345678901234567890"},
                    TruncationCase{"12345678901234567890X", "12345678901234567890"},
                    TruncationCase{"3900000ABC123428FFFFEEEEDDDD", "3900000ABC123428FFFF"}));

TEST(ShortString, ComparesByText) {
  const qtm614::ShortString<20> id("3900000ABC123428");
  EXPECT_TRUE(id == std::string("3900000ABC123428"));
  EXPECT_FALSE(id == std::string("3900000ABC123429"));
  EXPECT_FALSE(id == std::string("3900000ABC12342"));
  EXPECT_TRUE(id == qtm614::ShortString<20>("3900000ABC123428"));
  EXPECT_FALSE(id != qtm614::ShortString<20>("3900000ABC123428"));
}

TEST(ShortString, ReassigningAShorterTextReplacesTheWholeText) {
  qtm614::ShortString<20> id("12345678901234567890");
  id = "AB";
  EXPECT_EQ(id.str(), "AB");
  EXPECT_EQ(id.size(), 2u);
}

// Built on memory full of junk, so a field left uninitialised shows.
TEST(MainWindowState, EveryFieldStartsZeroFalseOrEmpty) {
  alignas(MainWindowState) unsigned char storage[sizeof(MainWindowState)];
  std::memset(storage, 0xA5, sizeof storage);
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

  s->~MainWindowState();
}

TEST(MainWindowState, ChipIdEntriesHoldAtMostTwentyCharacters) {
  MainWindowState s;
  s.sChipID[0] = std::string("B1017A3C12646128.extra.text");
  EXPECT_EQ(s.sChipID[0].str(), "B1017A3C12646128.ext");
  EXPECT_EQ(s.sChipID[1].str(), "");
}

}  // namespace
