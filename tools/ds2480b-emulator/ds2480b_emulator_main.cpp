// ds2480b-emulator: a DS2480B serial 1-Wire adapter on a pseudo-terminal, with the chips of one of
// the simulated networks on its bus. Prints the terminal's path on standard output and answers
// until interrupted.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"

namespace {

constexpr const char* kUsage =
    "usage: ds2480b-emulator [--network N] [--link PATH] [--paced] [--silent-after BYTES]\n"
    "                        [--start power-up|data-accelerator]\n"
    "  --network N         chips of simulated network N (1-10; default 1)\n"
    "  --link PATH         make PATH a symbolic link to the terminal (for example a device name\n"
    "                      that a port number maps to); removed on exit\n"
    "  --paced             pace the line at the adapter's baud rate (1.04 ms a byte at 9600)\n"
    "  --silent-after N    stop answering after N bytes, like an adapter that died\n"
    "  --start STATE       power-up (default): as after a break or power cycle;\n"
    "                      data-accelerator: as another program may leave it, calibrated, in\n"
    "                      data mode with the search accelerator on\n";

// Accepts the text only if from_chars uses all of it: "12x" stops at the x and fails, as does an
// empty text. In the "12x" case value has already become 12, so callers must not use it after a
// false return.
bool parseNumber(std::string_view text, long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Leaves state untouched when the name is unknown.
bool startStateOf(std::string_view text, qtm614::emulator::StartState& state) {
  if (text == "power-up") {
    state = qtm614::emulator::StartState::PowerUp;
  } else if (text == "data-accelerator") {
    state = qtm614::emulator::StartState::DataModeWithAccelerator;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long long network = 1;
  // -1 stands for "not given", since 0 is an accepted count.
  long long silentAfter = -1;
  qtm614::emulator::PtyEmulatorOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // The value is parsed inside the condition, so a missing or malformed one falls through to the
    // usage branch. The extra increment steps over the value, which would otherwise be read as the
    // next option.
    if (arg == "--network" && hasValue && parseNumber(argv[i + 1], network)) {
      ++i;
    } else if (arg == "--link" && hasValue) {
      options.linkPath = argv[++i];
    } else if (arg == "--start" && hasValue && startStateOf(argv[i + 1], options.start)) {
      ++i;
    } else if (arg == "--paced") {
      options.paced = true;
    } else if (arg == "--silent-after" && hasValue && parseNumber(argv[i + 1], silentAfter) &&
               silentAfter >= 0) {
      ++i;
    } else {
      std::cerr << kUsage;
      // A request for help and a bad argument share this branch and differ only in the exit
      // status.
      return arg == "--help" ? 0 : 2;
    }
  }
  // The range is checked on the long long, before the cast to 16 bits below: there 65537 would
  // turn into 1 and pass for a real network.
  if (network < qtm614::tmex::simulated::kFirstNetwork ||
      network > qtm614::tmex::simulated::kLastNetwork) {
    std::cerr << "ds2480b-emulator: no simulated network " << network << " (1-10)\n";
    return 2;
  }

  // Wait for the end signals here rather than be killed by them, so the link is removed.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  sigaddset(&endSignals, SIGHUP);
  // Blocked before the emulator starts, because a new thread inherits the signal mask of its
  // creator. A signal that comes before sigwait stays pending and is not lost.
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  auto net = qtm614::tmex::simulated::buildNetwork(static_cast<std::int16_t>(network));
  // The bus keeps a reference to the network, and the emulator works on the bus, so they are
  // created in this order and the emulator goes first at the end.
  qtm614::emulator::NetworkBus bus(*net);
  std::string error;
  auto emulator = qtm614::emulator::PtyEmulator::start(bus, options, &error);
  if (!emulator) {
    std::cerr << "ds2480b-emulator: " << error << '\n';
    return 1;
  }
  if (silentAfter >= 0) emulator->silenceAfter(static_cast<std::uint64_t>(silentAfter));
  // endl flushes, so a script reading the path through a pipe gets it while this program is still
  // waiting. Everything else is printed to standard error.
  std::cout << emulator->slavePath() << std::endl;
  std::cerr << "ds2480b-emulator: network " << network << " on " << emulator->slavePath();
  if (!options.linkPath.empty()) std::cerr << " (linked as " << options.linkPath << ")";
  std::cerr << (options.paced ? ", paced" : "") << "; interrupt to stop\n";

  int received = 0;
  sigwait(&endSignals, &received);

  // Both sets of counters are copied here because the emulator is gone after the reset, and the
  // summary is printed from the copies.
  const auto chip = emulator->chipCounters();
  const auto line = emulator->lineCounters();
  emulator.reset();
  std::cerr << "ds2480b-emulator: " << line.bytesIn << " bytes in, " << line.bytesOut << " out ("
            << line.garbledIn + line.garbledOut << " garbled by differing rates); "
            << chip.busResets << " resets, " << chip.dataBytes << " data bytes, " << chip.singleBits
            << " single bits, " << chip.searchBytes << " search bytes, " << chip.strongPullUps
            << " strong pull-ups, " << chip.programPulses << " program pulses\n";
  return 0;
}
