/*
 * Wraps each opened serial port in a decorator that passes calls on and adds to process-wide
 * atomic counters. The counters are read and reset one by one, so figures taken during traffic may
 * not belong to one moment.
 */
#include "platform/tmex/testing/line_statistics.h"

#include <atomic>
#include <memory>
#include <utility>

namespace qtm614::ds2480b {
namespace {

std::atomic<std::uint64_t> writes{0};
std::atomic<std::uint64_t> bytesWritten{0};
std::atomic<std::uint64_t> waits{0};
std::atomic<std::uint64_t> bytesRead{0};
std::atomic<std::uint64_t> timeouts{0};

IoStatus counted(IoStatus status) {
  if (status == IoStatus::TimedOut) ++timeouts;
  return status;
}

class CountingSerialPort : public SerialPort {
 public:
  explicit CountingSerialPort(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

  // Bytes count as soon as they are handed over, whatever the outcome, while read counts them only
  // on Ok: a 10-byte write that times out adds 10, a 10-byte read that does adds none.
  IoStatus write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    ++writes;
    bytesWritten += bytes.size();
    return counted(port_->write(bytes, timeout));
  }
  IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    ++waits;
    const IoStatus status = counted(port_->read(bytes, timeout));
    if (status == IoStatus::Ok) bytesRead += bytes.size();
    return status;
  }
  IoStatus discardFor(std::chrono::milliseconds duration) override {
    return port_->discardFor(duration);
  }
  void flush() override { port_->flush(); }
  void sendBreak() override { port_->sendBreak(); }
  IoStatus setLineRate(unsigned baud) override { return port_->setLineRate(baud); }

 private:
  std::unique_ptr<SerialPort> port_;
};

}  // namespace

LineStatistics lineStatistics() {
  return {writes.load(), bytesWritten.load(), waits.load(), bytesRead.load(), timeouts.load()};
}

void resetLineStatistics() {
  writes = 0;
  bytesWritten = 0;
  waits = 0;
  bytesRead = 0;
  timeouts = 0;
}

SerialOpener countingSerialOpener() {
  return [](const std::string& path) {
    SerialOpenResult opened = openSerialPort(path);
    // A failed open has no port to wrap and goes back as it came.
    if (opened.port) opened.port = std::make_unique<CountingSerialPort>(std::move(opened.port));
    return opened;
  };
}

}  // namespace qtm614::ds2480b
