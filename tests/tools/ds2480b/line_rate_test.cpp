// The emulated line's two rates, the adapter's and the host's: what a host reads when they differ,
// and how fast the line runs at each.

#include "tools/ds2480b-emulator/line_rate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/ds2480b/test_buses.h"
#include "tools/ds2480b-emulator/pty_emulator.h"

namespace qtm614::emulator {
namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

TEST(LineRate, BaudCodes) {
  const unsigned expected[8] = {9600, 19200, 57600, 115200, 9600, 19200, 57600, 115200};
  for (unsigned code = 0; code < 8; ++code) EXPECT_EQ(baudRateOfCode(code), expected[code]);
  EXPECT_NEAR(byteMicros(9600), 1041.7, 0.1);
  EXPECT_NEAR(byteMicros(115200), 86.8, 0.1);
  EXPECT_EQ(rateOfSpeedCode(B19200), 19200u);
  EXPECT_EQ(rateOfSpeedCode(B38400), 0u) << "a rate the adapter cannot run at";
}

TEST(LineRate, GarbageIsAFixedTableThatNeverPassesAByteThrough) {
  // A few entries pinned, so that the garbage is the same on every run and every machine.
  EXPECT_EQ(garbledByte(0x02), 0x94);
  EXPECT_EQ(garbledByte(0x72), 0x44);
  EXPECT_EQ(garbledByte(0xC1), 0xB8);
  std::set<std::uint8_t> seen;
  for (unsigned b = 0; b < 256; ++b) {
    const std::uint8_t g = garbledByte(static_cast<std::uint8_t>(b));
    EXPECT_NE(g, b);
    EXPECT_EQ(g & 1u, 0u) << "never a command byte";
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 128u) << "spread over every even byte";
}

TEST(TerminalWrite, WhatFollowsAWrite) {
  struct Case {
    ssize_t written;
    int error;
    AfterWrite expected;
  };
  const Case cases[] = {
      {3, 0, AfterWrite::Sent},
      {1, EAGAIN, AfterWrite::Sent},
      // errno is left over from an earlier call: a write of nothing waits for room either way.
      {0, EIO, AfterWrite::WaitUntilWritable},
      {0, 0, AfterWrite::WaitUntilWritable},
      {-1, EAGAIN, AfterWrite::WaitUntilWritable},
      {-1, EINTR, AfterWrite::Retry},
      {-1, EIO, AfterWrite::Drop},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(afterWrite(c.written, c.error), c.expected) << c.written << " " << c.error;
  }
}

// A host of the emulated adapter on the terminal's slave side, raw, at a rate it sets itself.
class Host {
 public:
  explicit Host(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    termios settings{};
    ::tcgetattr(fd_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
    setRate(B9600);
  }
  ~Host() { ::close(fd_); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void setRate(speed_t speed) {
    termios settings{};
    ASSERT_EQ(::tcgetattr(fd_, &settings), 0);
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    ASSERT_EQ(::tcsetattr(fd_, TCSADRAIN, &settings), 0);
  }

  void send(const Bytes& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Up to `count` bytes, whatever has come when they are complete or the time is up.
  Bytes receive(std::size_t count, std::chrono::milliseconds within) {
    Bytes got;
    const auto deadline = SteadyClock::now() + within;
    while (got.size() < count && SteadyClock::now() < deadline) {
      pollfd entry{fd_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      if (::poll(&entry, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      std::uint8_t buffer[256];
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

 private:
  int fd_ = -1;
};

// Enough for any answer on a loaded machine; a missing answer costs this much.
constexpr std::chrono::milliseconds kAnswerWait{1000};
constexpr std::chrono::milliseconds kSilenceWait{300};

struct Line {
  explicit Line(bool paced = false) {
    PtyEmulatorOptions options;
    options.paced = paced;
    options.linkPath = path();
    std::string error;
    emulator = PtyEmulator::start(bus, options, &error);
    EXPECT_NE(emulator, nullptr) << error;
  }
  ~Line() { emulator.reset(); }
  std::string path() const { return folder_.file("tty"); }

  RecordingBus bus;
  std::unique_ptr<PtyEmulator> emulator;

 private:
  testing::TempFolder folder_{"qtm614-line-rate-"};
};

// A host that puts the adapter at 19200 baud. The change is answered at the new rate, so its
// answer is garbage at 9600 whatever the host does; a host that switches its line after it then
// reads the rate back, one that forgets gets nothing the adapter could have meant.
TEST(EmulatedLineRate, HostThatForgetsToSwitchItsLineGetsGarbage) {
  for (const bool switches : {true, false}) {
    SCOPED_TRACE(switches ? "switches its line" : "forgets");
    Line line;
    ASSERT_NE(line.emulator, nullptr);
    Host host(line.path());
    host.send({0xC1});
    EXPECT_EQ(host.receive(1, kAnswerWait), Bytes{0xCF}) << "the timing byte, both at 9600";
    host.send({0x73});  // baud rate 19200
    EXPECT_EQ(host.receive(1, kAnswerWait), Bytes{garbledByte(0x72)})
        << "answered at 19200 to a line still at 9600";
    if (switches) host.setRate(B19200);
    host.send({0x0F});  // read the baud rate back
    if (switches) {
      EXPECT_EQ(host.receive(1, kAnswerWait), Bytes{0x02}) << "19200 read back";
      EXPECT_EQ(line.emulator->lineCounters().garbledIn, 0u);
    } else {
      // The read arrives as garbage the adapter does not take for a command: no answer at all.
      EXPECT_EQ(host.receive(1, kSilenceWait), Bytes{});
      EXPECT_EQ(line.emulator->lineCounters().garbledIn, 1u);
    }
    EXPECT_EQ(line.emulator->lineCounters().garbledOut, 1u);
  }
}

TEST(EmulatedLineRate, AdapterAtTheRateTheHostLineRunsAtAnswersPlainly) {
  // The same rates on both sides: 57600 set on the adapter, then on the host's line.
  Line line;
  ASSERT_NE(line.emulator, nullptr);
  Host host(line.path());
  host.send({0xC1, 0x75});
  EXPECT_EQ(host.receive(2, kAnswerWait).size(), 2u);
  host.setRate(B57600);
  host.send({0x17, 0x0F});
  EXPECT_EQ(host.receive(2, kAnswerWait), (Bytes{0x16, 0x04}));
  // Another program setting the line to 9600 behind the adapter's back garbles it again.
  host.setRate(B9600);
  host.send({0x0F});
  EXPECT_EQ(host.receive(1, kSilenceWait), Bytes{});
}

// The time `count` baud reads take to be answered on a paced line whose both sides run at `speed`.
std::chrono::microseconds pacedReads(std::uint8_t baudWrite, speed_t speed, std::size_t count) {
  Line line(true);
  EXPECT_NE(line.emulator, nullptr);
  if (!line.emulator) return {};
  Host host(line.path());
  host.send({0xC1, baudWrite});
  EXPECT_EQ(host.receive(2, kAnswerWait).size(), 2u);
  host.setRate(speed);
  const Bytes reads(count, 0x0F);
  const auto start = SteadyClock::now();
  host.send(reads);
  const Bytes answers = host.receive(count, kAnswerWait);
  const auto took =
      std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
  EXPECT_EQ(answers, Bytes(count, static_cast<std::uint8_t>((baudWrite >> 1 & 3u) << 1)));
  return took;
}

TEST(EmulatedLineRate, PacedAtTheAdaptersRate) {
  constexpr std::size_t kCount = 96;
  const auto at9600 = pacedReads(0x71, B9600, kCount);
  const auto at19200 = pacedReads(0x73, B19200, kCount);
  // Each answer leaves one byte time after its read, one after the other.
  EXPECT_GE(at9600.count(), static_cast<long>(kCount * byteMicros(9600)));
  EXPECT_GE(at19200.count(), static_cast<long>(kCount * byteMicros(19200)));
  EXPECT_LT(at19200.count(), at9600.count() * 3 / 4) << "twice the rate, about half the time";
}

}  // namespace
}  // namespace qtm614::emulator
