// The readings memo as the program fills it at one reading a second, with both windows shown on
// the Qt backend (offscreen unless QT_QPA_PLATFORM says otherwise): for every reading the
// raw-values line, then DisplayTtureReading's line, then the message pump once.
// Prints the resident memory per line, the time per line (inserts and pumps), how flat that time
// stays as the memo grows, and the repaint time of the memo's view over the full memo against a
// view over 1,000 lines. The last line:
//   memo: N lines, B bytes/line, U us/line, flat R
// Usage: memo_lines [lines], an even number from 400,000 to 20,000,000, default 2,000,000.

#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "platform/gui/qt/qt_backend.h"
#include "platform/gui/qt/qt_memo_view.h"
#include "platform/gui/toolkit.h"
#include "platform/msgbox/message_box.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMinLines = 400'000;
constexpr long kMaxLines = 20'000'000;
constexpr long kFlatBlock = 100'000;  // lines per block of the flatness figure
constexpr int kRepaints = 300;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Pumps until the start-up (the first activation's reading and the switching on of repetition)
// is over, then switches repetition off so that only this program adds lines.
bool finishStartUp(Tqtm614f1& w) {
  const auto start = Clock::now();
  while (!w.boReadingRepeatedly && secondsSince(start) < 20) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  if (!w.boReadingRepeatedly) return false;
  w.buReadRepeatedlyToggleClick();
  return true;
}

// The raw-values line as the reading cycle writes it, for the chip's two bytes of a reading.
std::string rawValuesLine(int hi, int lo) {
  return "^^^The raw values from the chip were: " + std::to_string(hi) + "  " + std::to_string(lo) +
         " (Basis of value shown above)";
}

// Mean time of one repaint of the view's visible rows.
double repaintMicros(qtm614::MemoView& view) {
  view.viewport()->repaint();
  const auto start = Clock::now();
  for (int i = 0; i < kRepaints; ++i) view.viewport()->repaint();
  return secondsSince(start) * 1e6 / kRepaints;
}

std::optional<long> linesArg(const char* text) {
  char* end = nullptr;
  const long lines = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || lines < kMinLines || lines > kMaxLines || lines % 2 != 0) {
    return std::nullopt;
  }
  return lines;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::optional<long> lines = argc > 1 ? linesArg(argv[1]) : 2'000'000L;
  if (argc > 2 || !lines) {
    std::fprintf(stderr,
                 "usage: memo_lines [lines]\n  an even number from %ld to %ld, default "
                 "2000000\n",
                 kMinLines, kMaxLines);
    return 2;
  }
  const auto toolkit = qtm614::createToolkitBackend(argc, argv);
  qtm614::installBackend(toolkit.get());
  qtm614::installMessageBox(
      [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); });

  std::optional<qtm614::testing::TempFolder> folder;
  try {
    folder.emplace("qtm614-bench-");
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "memo_lines: %s\n", e.what());
    return 1;
  }
  const std::string settings = folder->file("QTM614ini.txt");
  if (!qtm614::testing::writeSettingsFile(settings, qtm614::testing::simulatedNetwork1Settings())) {
    std::fprintf(stderr, "memo_lines: cannot write %s\n", settings.c_str());
    return 1;
  }
  qtm614::overrideExecutableFolder(folder->path());

  int status = 0;
  {
    ProgramWindows windows;
    windows.show();
    Tqtm614f1& w = *windows.main;
    qtm614::Memo& memo = *windows.readings->meReadings;
    auto* view = dynamic_cast<qtm614::MemoView*>(qtm614::qtWidget(memo));
    if (view == nullptr || !finishStartUp(w)) {
      std::fprintf(stderr, "memo_lines: no session on the simulated network 1\n");
      status = 1;
    } else {
      memo.clearLines();
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      const long residentShown = residentBytes();

      const long readings = *lines / 2;
      std::vector<double> blockSeconds;
      const auto start = Clock::now();
      auto blockStart = start;
      for (long r = 0; r < readings; ++r) {
        // Readings between 24 and 26 degrees C: the chip's low byte has three digits, as the
        // program's 73-character raw-values lines have.
        const int sixteenths = 384 + static_cast<int>(r % 32);
        memo.insertLine(0, rawValuesLine(sixteenths >> 8, sixteenths & 0xFF));
        w.DisplayTtureReading(27315 + sixteenths * 100 / 16);
        qtm614::processMessages();
        if ((r + 1) * 2 % kFlatBlock == 0) {
          blockSeconds.push_back(secondsSince(blockStart));
          blockStart = Clock::now();
        }
      }
      const double total = secondsSince(start);
      const long residentFull = residentBytes();
      const long count = memo.lineCount();

      const double fullRepaint = repaintMicros(*view);
      memo.clearLines();
      for (long i = 0; i < 1000; ++i)
        memo.insertLine(0, rawValuesLine(1, 144 + static_cast<int>(i % 32)));
      QCoreApplication::processEvents();
      const double smallRepaint = repaintMicros(*view);

      const double perLineUs = total * 1e6 / static_cast<double>(count);
      const double bytesPerLine =
          static_cast<double>(residentFull - residentShown) / static_cast<double>(count);
      // Lines 100,001 to 200,000 against the last 100,000.
      const double flat = blockSeconds.back() / blockSeconds[1];
      std::printf("lines shown: %ld in %.1f s (%ld readings)\n", count, total, readings);
      std::printf("resident: %.1f MB once shown, %.1f MB at the end\n", residentShown / 1e6,
                  residentFull / 1e6);
      std::printf(
          "per line of the first block %.2f us, of lines 100,001-200,000 %.2f us, of the "
          "last block %.2f us\n",
          blockSeconds.front() * 1e6 / kFlatBlock, blockSeconds[1] * 1e6 / kFlatBlock,
          blockSeconds.back() * 1e6 / kFlatBlock);
      std::printf(
          "repaint of the view: %.1f us over %ld lines, %.1f us over 1,000 lines, "
          "ratio %.2f\n",
          fullRepaint, count, smallRepaint, fullRepaint / smallRepaint);
      std::printf("memo: %ld lines, %.0f bytes/line, %.1f us/line, flat %.2f\n", count,
                  bytesPerLine, perLineUs, flat);
    }
  }
  qtm614::installBackend(nullptr);
  return status;
}
