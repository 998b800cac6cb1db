// The program's reading cycle through port type 5: a DS2480B adapter, emulated on a
// pseudo-terminal with the chip of simulated network 1 on its bus.

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/thermometer_chip.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "reading_support.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"

namespace reading_tests {
namespace {

namespace tmex = qtm614::tmex;
namespace emulator = qtm614::emulator;

class Ds2480bReading : public ReadingFixture {};

TEST_F(Ds2480bReading, ReadingCycleThroughAnEmulatedAdapter) {
  // The emulator's thread reads the chips' clock while this thread sleeps on it.
  qtm614::SharedVirtualClock sharedClock;
  // The network, its bus and the adapter are declared in the order they depend on each other, so
  // they are destroyed in reverse and the adapter goes before the bus it was started on.
  auto net = tmex::simulated::buildNetwork(1);
  emulator::NetworkBus bus(*net);
  emulator::PtyEmulatorOptions options;
  options.linkPath = folder() + "ttyDS2480B";
  std::string error;
  auto adapter = emulator::PtyEmulator::start(bus, options, &error);
  ASSERT_NE(adapter, nullptr) << error;

  qtm614::ds2480b::Ds2480bSettings settings;
  settings.answerTimeout = std::chrono::milliseconds(1000);
  // The factory and the path of port 7 must be in place before open(), because the start-up
  // already opens a session with adapter type 5 on port 7.
  tmex::registerBusMasterType(tmex::kDs2480bPortType, qtm614::ds2480b::ds2480bFactory(settings));
  tmex::bindPortPath(tmex::kDs2480bPortType, 7, options.linkPath);

  Settings s;
  s.adapterType = "5";
  s.port = "7";
  ASSERT_NO_FATAL_FAILURE(open(s));
  ASSERT_TRUE(w().boStartParamsOkay) << "session start and set-up through the emulated adapter";
  ASSERT_GT(w().liSessHdl, 0);

  w().buTakeTtureClick();

  auto* chip =
      dynamic_cast<tmex::devices::ThermometerChip*>(net->bus.find(tmex::simulated::kPort1Chip));
  ASSERT_NE(chip, nullptr);
  std::array<std::uint8_t, 8> pad{};
  std::uint64_t conversions = 0;
  // The chip's state is copied out inside inspect() because the emulator works on the same chip
  // from its own thread.
  adapter->inspect([&] {
    pad = chip->scratchpad();
    conversions = chip->conversionsDone();
  });
  EXPECT_EQ(conversions, 1u);
  const std::string raw = "^^^The raw values from the chip were: " + std::to_string(pad[1]) + "  " +
                          std::to_string(pad[0]) + " (Basis of value shown above)";
  // The expected line is computed from the bytes the chip really holds, so no fixed temperature is
  // assumed. If no line results, value_or gives an empty text, which the next assertion rejects.
  const std::string shown = ttureReadingLine(wRawTtureToCentiK(pad[0], pad[1], 0x28)).value_or("");
  ASSERT_FALSE(shown.empty());
  // The raw-values line is written first and the temperature then goes on top of it, so the
  // temperature comes first here.
  EXPECT_EQ(readingLines(), (std::vector<std::string>{shown, raw}));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(adapter->chipCounters().pulsesTerminated, 1u) << "the pull-up was released";

  // The session ends while the adapter still answers.
  destroyWindows();
}

}  // namespace
}  // namespace reading_tests
