#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/tmex/adapters/ds2480b/serial_port.h"

namespace qtm614::ds2480b {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the line is held in the break state: more than two characters at 9600 baud.
constexpr std::chrono::milliseconds kBreakLength{2};
// The longest wait for queued output when the port is closed.
constexpr std::chrono::milliseconds kCloseDrainLimit{50};

speed_t speedOf(unsigned baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

class PosixSerialPort : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override {
    // Let the last bytes (the end of a pull-up) go out, but never wait long: a close with output
    // still queued can block for many seconds on a device that has stopped taking it, so what is
    // left then is dropped.
    const auto deadline = SteadyClock::now() + kCloseDrainLimit;
    int queued = 0;
    while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && SteadyClock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (queued > 0) ::tcflush(fd_, TCOFLUSH);
    // Exclusivity outlives this descriptor when another one stays open; give it up first.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  IoStatus write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    const auto deadline = SteadyClock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return statusOfErrno(errno);
      if (const IoStatus waited = waitFor(POLLOUT, deadline); waited != IoStatus::Ok) {
        return waited;
      }
    }
    return IoStatus::Ok;
  }

  IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    const auto deadline = SteadyClock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
      if (const IoStatus waited = waitFor(POLLIN, deadline); waited != IoStatus::Ok) {
        return waited;
      }
      const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0) {
        return IoStatus::Closed;
      } else if (errno != EINTR && errno != EAGAIN) {
        return statusOfErrno(errno);
      }
    }
    return IoStatus::Ok;
  }

  IoStatus discardFor(std::chrono::milliseconds duration) override {
    const auto deadline = SteadyClock::now() + duration;
    std::uint8_t sink[64];
    for (;;) {
      const IoStatus waited = waitFor(POLLIN, deadline);
      if (waited == IoStatus::TimedOut) return IoStatus::Ok;
      if (waited != IoStatus::Ok) return waited;
      const ssize_t n = ::read(fd_, sink, sizeof sink);
      if (n == 0) return IoStatus::Closed;
      if (n < 0 && errno != EINTR && errno != EAGAIN) return statusOfErrno(errno);
    }
  }

  void flush() override { ::tcflush(fd_, TCIOFLUSH); }

  void sendBreak() override {
    // A pseudo-terminal or a converter without break support refuses these; that is harmless.
    if (::ioctl(fd_, TIOCSBRK) != 0) return;
    std::this_thread::sleep_for(kBreakLength);
    ::ioctl(fd_, TIOCCBRK);
  }

  IoStatus setLineRate(unsigned baud) override {
    const speed_t speed = speedOf(baud);
    termios settings{};
    if (speed == B0) return IoStatus::Failed;
    if (::tcgetattr(fd_, &settings) != 0) return statusOfErrno(errno);
    if (::cfgetospeed(&settings) == speed && ::cfgetispeed(&settings) == speed) return IoStatus::Ok;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) {
      return IoStatus::Failed;
    }
    // TCSADRAIN: what is queued still leaves at the old rate.
    if (::tcsetattr(fd_, TCSADRAIN, &settings) != 0) return statusOfErrno(errno);
    return IoStatus::Ok;
  }

 private:
  static IoStatus statusOfErrno(int error) {
    switch (error) {
      case EIO:
      case ENXIO:
      case ENODEV:
      case EBADF:
        return IoStatus::Closed;
      default:
        return IoStatus::Failed;
    }
  }

  // Waits until the descriptor is ready for `events` or the deadline passes.
  IoStatus waitFor(short events, SteadyClock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      // Round up so that a wait of less than a millisecond does not become a busy loop.
      const int timeoutMs = left.count() <= 0 ? 0 : static_cast<int>(left.count()) + 1;
      pollfd entry{fd_, events, 0};
      const int ready = ::poll(&entry, 1, timeoutMs);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return statusOfErrno(errno);
      }
      if (ready == 0) {
        if (SteadyClock::now() >= deadline) return IoStatus::TimedOut;
        continue;
      }
      if ((entry.revents & events) != 0) return IoStatus::Ok;
      if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return IoStatus::Closed;
    }
  }

  int fd_;
};

bool configureLine(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads are paced by poll(), so read() itself never waits.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
  // Nothing of ours is queued yet, and output another program left queued must not hold up the
  // open: at once.
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

SerialOpenResult openPosixSerialPort(const std::string& path) {
  SerialOpenResult result;
  // Non-blocking, so that opening does not wait for a carrier that an adapter never raises.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    result.reason = std::strerror(result.error);
    return result;
  }
  if (!::isatty(fd) || !configureLine(fd)) {
    result.error = errno != 0 ? errno : ENOTTY;
    result.reason = std::strerror(result.error);
    ::close(fd);
    return result;
  }
  // Keep other programs from opening the adapter while this session uses it.
  ::ioctl(fd, TIOCEXCL);
  // The adapter draws its power from DTR and RTS; a pseudo-terminal has no modem lines.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);
  result.port = std::make_unique<PosixSerialPort>(fd);
  return result;
}

}  // namespace qtm614::ds2480b
