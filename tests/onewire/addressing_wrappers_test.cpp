/*
 * Runs three addressing calls against a scripted port: each must make exactly one library call
 * with the main window's session handle and hand back its answer unchanged. The ROM call is
 * examined further, because it passes the global siaROM array, which FillSIAROM has to load from
 * sChipID[0] first and which the library may overwrite.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "onewire/tmex_support.h"
#include "tests/onewire/scripted_session.h"

namespace qtm614::onewire_test {
namespace {

using Wrapper = std::int16_t (*)(const std::int32_t&);

struct WrapperCase {
  const char* name;
  Wrapper call;
  EntryPoint entry;
};

const WrapperCase kWrappers[] = {
    {"TMRom", &siInTmexSupp_TMRom, EntryPoint::Rom},
    {"TMStrongAccess", &siInTmexSupp_TMStrongAccess, EntryPoint::StrongAccess},
    {"TMAccess", &siInTmexSupp_TMAccess, EntryPoint::Access},
};

using AddressingWrappers = ScriptedSessionTest;

// No chip, an error code or any positive value: all come back unchanged.
TEST_F(AddressingWrappers, PassTheLibraryResultThroughUnchanged) {
  state_.sChipID[0] = "3900000ABC123428";
  ASSERT_TRUE(FillSIAROM(0));
  for (const WrapperCase& w : kWrappers) {
    // 32767 and -32768 are the ends of the 16-bit return type.
    for (const std::int32_t answer : {0, 1, 5, -1, -7, -200, 32767, -32768}) {
      port_->clearCalls();
      port_->push(w.entry, answer);
      EXPECT_EQ(w.call(state_.liSessHdl), answer) << w.name;
      const auto calls = callsTo(w.entry);
      ASSERT_EQ(calls.size(), 1u) << w.name;
      EXPECT_EQ(calls[0].session, state_.liSessHdl) << w.name;
      // This count covers all entry points, so an extra call of another kind fails too.
      EXPECT_EQ(port_->calls().size(), 1u) << w.name;
    }
  }
}

TEST_F(AddressingWrappers, RomCallHandsOverTheRomBuffer) {
  state_.sChipID[0] = "3900000ABC123428";
  ASSERT_TRUE(FillSIAROM(0));
  ASSERT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
  const auto calls = callsTo(EntryPoint::Rom);
  ASSERT_EQ(calls.size(), 1u);
  // The ID's pairs arrive last first: hex 28 is 40, 34 is 52, down to 39, which is 57.
  EXPECT_EQ(calls[0].args, (std::vector<std::int32_t>{40, 52, 18, 188, 10, 0, 0, 57}));
}

// With element 0 at 0 the library writes its loaded ROM back: it must land in siaROM itself.
TEST_F(AddressingWrappers, RomCallLetsTheLibraryWriteIntoTheRomBuffer) {
  state_.sChipID[0] = "3900000ABC123428";
  ASSERT_TRUE(FillSIAROM(0));
  ASSERT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
  // Clearing the array proves that the values checked below come from the library and are not left
  // over from FillSIAROM.
  for (std::int16_t& element : siaROM) element = 0;

  ASSERT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
  const std::vector<std::int16_t> rom(siaROM, siaROM + 10);
  EXPECT_EQ(rom, (std::vector<std::int16_t>{40, 52, 18, 188, 10, 0, 0, 57, 0, 0}));
}

}  // namespace
}  // namespace qtm614::onewire_test
