// The driver's own line speed against the emulator, which garbles every byte while the host's
// line and the adapter run at different rates.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/ds2480b/serial_port.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/ds2480b/test_buses.h"
#include "tools/ds2480b-emulator/pty_emulator.h"

namespace qtm614::ds2480b {
namespace {

using tmex::Outcome;
using tmex::ResetResult;

// A port that passes everything through but never switches the line's speed: the driver that
// forgets its UART.
class ForgetfulPort : public SerialPort {
 public:
  explicit ForgetfulPort(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}
  IoStatus write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds t) override {
    return port_->write(bytes, t);
  }
  IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds t) override {
    return port_->read(bytes, t);
  }
  IoStatus discardFor(std::chrono::milliseconds d) override { return port_->discardFor(d); }
  void flush() override { port_->flush(); }
  void sendBreak() override { port_->sendBreak(); }
  IoStatus setLineRate(unsigned) override { return IoStatus::Ok; }

 private:
  std::unique_ptr<SerialPort> port_;
};

speed_t lineSpeed(int fd) {
  termios settings{};
  EXPECT_EQ(::tcgetattr(fd, &settings), 0);
  return ::cfgetospeed(&settings);
}

void setLineSpeed(int fd, speed_t speed) {
  termios settings{};
  ASSERT_EQ(::tcgetattr(fd, &settings), 0);
  ::cfsetispeed(&settings, speed);
  ::cfsetospeed(&settings, speed);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &settings), 0);
}

// The emulated adapter and a second descriptor on its terminal, opened before the driver makes
// the terminal exclusive: through it "another program" changes the line's speed.
struct Line {
  Line() {
    emulator::PtyEmulatorOptions options;
    options.linkPath = path();
    std::string error;
    emulator = emulator::PtyEmulator::start(bus, options, &error);
    EXPECT_NE(emulator, nullptr) << error;
    other = ::open(options.linkPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(other, 0) << std::strerror(errno);
  }
  ~Line() {
    ::close(other);
    emulator.reset();
  }
  std::string path() const { return folder_.file("tty"); }

  emulator::RecordingBus bus;
  std::unique_ptr<emulator::PtyEmulator> emulator;
  int other = -1;

 private:
  testing::TempFolder folder_{"qtm614-line-speed-"};
};

// Short deadlines: every call of a forgetful driver waits one out.
Ds2480bSettings settings() {
  Ds2480bSettings s;
  s.answerTimeout = std::chrono::milliseconds(500);
  return s;
}

TEST(Ds2480bLineSpeed, PortSwitchesTheLinesSpeed) {
  Line line;
  SerialOpenResult opened = openSerialPort(line.path());
  ASSERT_NE(opened.port, nullptr) << opened.reason;
  EXPECT_EQ(lineSpeed(line.other), B9600) << "opened at 9600";
  EXPECT_EQ(opened.port->setLineRate(19200), IoStatus::Ok);
  EXPECT_EQ(lineSpeed(line.other), B19200);
  EXPECT_EQ(opened.port->setLineRate(9600), IoStatus::Ok);
  EXPECT_EQ(lineSpeed(line.other), B9600);
  EXPECT_EQ(opened.port->setLineRate(38400), IoStatus::Failed) << "no DS2480B rate";
  EXPECT_EQ(lineSpeed(line.other), B9600);
}

TEST(Ds2480bLineSpeed, ResyncPutsTheHostsLineBackAt9600) {
  for (const bool forgets : {false, true}) {
    SCOPED_TRACE(forgets ? "a driver that forgets its line" : "the driver");
    Line line;
    SerialOpenResult opened = openSerialPort(line.path());
    ASSERT_NE(opened.port, nullptr) << opened.reason;
    std::unique_ptr<SerialPort> port = std::move(opened.port);
    if (forgets) port = std::make_unique<ForgetfulPort>(std::move(port));
    Ds2480bBusMaster master(std::move(port), settings());
    ASSERT_EQ(master.detect(), Outcome::Ok);
    ASSERT_EQ(master.reset(), ResetResult::Presence);

    setLineSpeed(line.other, B19200);
    // The adapter still listens at 9600: the reset arrives as garbage and is not answered.
    EXPECT_EQ(master.reset(), ResetResult::AdapterFailure);
    EXPECT_GT(line.emulator->lineCounters().garbledIn, 0u);
    const ResetResult next = master.reset();
    if (forgets) {
      EXPECT_EQ(next, ResetResult::AdapterFailure) << "its resync is garbage too";
      EXPECT_EQ(lineSpeed(line.other), B19200);
    } else {
      EXPECT_EQ(next, ResetResult::Presence) << "the resync set the line to 9600 first";
      EXPECT_EQ(lineSpeed(line.other), B9600);
      int resets = 0;  // the emulator's thread counts them under its lock
      line.emulator->inspect([&] { resets = line.bus.resets; });
      EXPECT_EQ(resets, 2);
    }
  }
}

}  // namespace
}  // namespace qtm614::ds2480b
