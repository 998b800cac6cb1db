// How the windows answer while a reading waits for its conversion, on the real clock and the
// simulated network 1 (800 ms allowance unless given, one second between readings):
//  1. clicks posted from another thread at random moments during readings, and the time until
//     each click's handler has run (the wait pumps messages after every 150 ms nap);
//  2. the CPU time the process uses during some seconds of repeated readings, and how many
//     readings a minute they make (a reading longer than the second between readings is followed
//     by the next as soon as it has ended).
// Usage: reading_latency [seconds of clicking] [seconds of repetition] [allowance in ms], the
// seconds each above 0 and at most 3600, default 10; the allowance 800 to 65535, default 800.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program_windows.h"
#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "platform/gui/memo.h"
#include "platform/gui/toolkit.h"
#include "platform/msgbox/message_box.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Latencies {
  std::mutex mutex;
  std::vector<Clock::time_point> posted;
  std::vector<Clock::time_point> handled;
};

// First figure: readings back to back; a second thread posts clicks on "Take One  Tture Reading"
// to the toolkit's event queue while they run. Each click arrives inside a reading and is turned
// away at once, so the time until it has been handled is the time it waited for the message pump.
void measureClickLatency(double seconds) {
  ProgramWindows windows;
  Tqtm614f1& w = *windows.main;
  w.buTryGetGoingClick();
  if (!w.boStartParamsOkay) {
    std::fprintf(stderr, "reading_latency: no session on the simulated network 1\n");
    std::exit(1);
  }
  Latencies lat;
  const auto click = [&w, &lat] {
    w.buTakeTtureClick();
    const std::lock_guard<std::mutex> lock(lat.mutex);
    lat.handled.push_back(Clock::now());
  };

  std::atomic<bool> reading{false};
  std::atomic<bool> done{false};
  std::thread clicker([&] {
    std::mt19937 random(614);
    std::uniform_int_distribution<int> pauseUs(20'000, 400'000);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
      if (!reading || done) continue;
      {
        const std::lock_guard<std::mutex> lock(lat.mutex);
        lat.posted.push_back(Clock::now());
      }
      QMetaObject::invokeMethod(QCoreApplication::instance(), click, Qt::QueuedConnection);
    }
  });

  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int readings = 0;
  int failed = 0;
  while (Clock::now() < end) {
    reading = true;
    w.buTakeTtureClick();
    reading = false;
    ++readings;
    if (w.liTmp == 2147483647) ++failed;
  }
  done = true;
  clicker.join();
  // Clicks posted in the last moments of the last reading.
  qtm614::processMessages();

  std::vector<double> ms;
  const std::lock_guard<std::mutex> lock(lat.mutex);
  const std::size_t pairs = std::min(lat.posted.size(), lat.handled.size());
  for (std::size_t i = 0; i < pairs; ++i) ms.push_back(msBetween(lat.posted[i], lat.handled[i]));
  std::sort(ms.begin(), ms.end());
  std::printf("click latency during readings: %zu clicks over %d readings (%d failed)\n", pairs,
              readings, failed);
  if (ms.empty()) return;
  std::printf("  median %.1f ms, 90th percentile %.1f ms, worst %.1f ms (one nap is 150 ms)\n",
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
  std::printf("  cycles counted: %d (%s)\n", w.liCycles,
              w.liCycles == readings ? "the clicks counted none" : "some clicks counted cycles");
}

// Second figure: the start-up on network 1 switches repetition on; the message loop runs on.
void measureRepetitionCpu(double seconds) {
  ProgramWindows windows;
  const double cpuBefore = cpuSeconds();
  const auto wallBefore = Clock::now();
  windows.show();
  QTimer::singleShot(static_cast<int>(seconds * 1000), [] { qtm614::backend().quit(); });
  qtm614::runMessageLoop();
  const double cpu = cpuSeconds() - cpuBefore;
  const double wall = msBetween(wallBefore, Clock::now()) / 1000.0;
  std::printf("repeated readings: %.1f s, %d cycles, %d lines in the readings window\n", wall,
              windows.main->liCycles, windows.readings->meReadings->lineCount());
  std::printf("  CPU time %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / wall);
  std::printf("  %.1f readings a minute\n", windows.main->liCycles * 60.0 / wall);
}

// A duration argument: a number of seconds above 0 and at most an hour, so that it converts to
// timer milliseconds without overflow.
std::optional<double> secondsArg(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600) {
    return std::nullopt;
  }
  return seconds;
}

// The conversion allowance: what the allowance box keeps (800 ms at least) in 16 bits.
std::optional<long> allowanceArg(const char* text) {
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || ms < 800 || ms > 65535) return std::nullopt;
  return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::optional<double> clickSeconds = argc > 1 ? secondsArg(argv[1]) : 10.0;
  const std::optional<double> repeatSeconds = argc > 2 ? secondsArg(argv[2]) : 10.0;
  const std::optional<long> allowanceMs = argc > 3 ? allowanceArg(argv[3]) : 800;
  if (argc > 4 || !clickSeconds || !repeatSeconds || !allowanceMs) {
    std::fprintf(stderr,
                 "usage: reading_latency [seconds of clicking] [seconds of repetition] "
                 "[allowance in ms]\n"
                 "  the seconds each above 0 and at most 3600, default 10; the allowance 800 to "
                 "65535, default 800\n");
    return 2;
  }
  const std::unique_ptr<qtm614::Backend> toolkit = qtm614::createToolkitBackend(argc, argv);
  qtm614::installBackend(toolkit.get());

  std::optional<qtm614::testing::TempFolder> folder;
  try {
    folder.emplace("qtm614-bench-");
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "reading_latency: %s\n", e.what());
    return 1;
  }
  const std::string settings = folder->file("QTM614ini.txt");
  qtm614::testing::SettingsValues values;
  values.waitMs = std::to_string(*allowanceMs);
  if (!qtm614::testing::writeSettingsFile(settings, qtm614::testing::settingsLines(values))) {
    std::fprintf(stderr, "reading_latency: cannot write %s\n", settings.c_str());
    return 1;
  }
  qtm614::overrideExecutableFolder(folder->path());
  // The boxes go to standard error, so that nothing waits for an answer.
  qtm614::installMessageBox(
      [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); });

  measureClickLatency(*clickSeconds);
  measureRepetitionCpu(*repeatSeconds);

  qtm614::installBackend(nullptr);
  return 0;
}
