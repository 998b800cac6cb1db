/*
 * Plays the adapter's side of a serial line in one background thread. Each pass of run() waits for
 * host bytes, a due answer, the end of a timed pulse or the wake pipe; takeBytes() then feeds the
 * bytes to the model and queues its answers with a due time and rate, and sendDueAnswers() writes
 * those whose time has come. The public calls share the model, queue and counters with that thread
 * through one mutex, which is free while the thread sleeps. The descriptors are set before the
 * thread starts and closed after it is joined, so they need no lock.
 */
#include "tools/ds2480b-emulator/pty_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/ds2480b-emulator/line_rate.h"

namespace qtm614::emulator {
namespace {

// Reads errno, so it has to be called before anything else can change it.
std::string systemReason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Raw, at the adapter's power-up rate.
bool makeRaw(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

AfterWrite afterWrite(ssize_t written, int error) {
  if (written > 0) return AfterWrite::Sent;
  // A write that took nothing but reported no error leaves errno as it was before.
  if (written == 0) return AfterWrite::WaitUntilWritable;
  if (error == EINTR) return AfterWrite::Retry;
  if (error == EAGAIN || error == EWOULDBLOCK) return AfterWrite::WaitUntilWritable;
  // Any other error would come back on each attempt, so the answers are given up instead of being
  // tried forever.
  return AfterWrite::Drop;
}

PtyEmulator::PtyEmulator(EmulatedBus& bus, const PtyEmulatorOptions& options)
    : bus_(bus), options_(options), model_(bus) {
  if (options.start == StartState::DataModeWithAccelerator) model_.leaveInDataModeWithAccelerator();
}

std::unique_ptr<PtyEmulator> PtyEmulator::start(EmulatedBus& bus, const PtyEmulatorOptions& options,
                                                std::string* error) {
  // The object owns its descriptors from here on: an early return destroys it, which closes those
  // already opened and skips those still at -1.
  std::unique_ptr<PtyEmulator> emulator(new PtyEmulator(bus, options));
  auto fail = [&](std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return nullptr;
  };
  emulator->master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (emulator->master_ < 0) return fail(systemReason("posix_openpt"));
  if (::grantpt(emulator->master_) != 0 || ::unlockpt(emulator->master_) != 0) {
    return fail(systemReason("unlockpt"));
  }
  char name[PATH_MAX];
  if (::ptsname_r(emulator->master_, name, sizeof name) != 0) return fail(systemReason("ptsname"));
  emulator->slavePath_ = name;
  emulator->slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (emulator->slave_ < 0) return fail(systemReason(name));
  // Raw from the start, so nothing the host sends is echoed or translated before it configures
  // the line itself.
  if (!makeRaw(emulator->slave_) || !makeRaw(emulator->master_))
    return fail(systemReason("termios"));
  // Reads and writes on the master happen with the mutex held. A blocking one would hold up each
  // public call and the destructor.
  if (::fcntl(emulator->master_, F_SETFL, O_NONBLOCK) != 0) return fail(systemReason("fcntl"));
  int wake[2];
  // The read end must not block, because run() drains it until a read finds nothing.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail(systemReason("pipe"));
  emulator->wakeRead_ = wake[0];
  emulator->wakeWrite_ = wake[1];

  if (!options.linkPath.empty()) {
    struct stat existing {};
    // lstat looks at the link itself, so a link whose target is gone is found and replaced too.
    if (::lstat(options.linkPath.c_str(), &existing) == 0) {
      if (!S_ISLNK(existing.st_mode)) {
        return fail(options.linkPath + ": exists and is not a symbolic link; left alone");
      }
      if (::unlink(options.linkPath.c_str()) != 0)
        return fail(systemReason(options.linkPath.c_str()));
    }
    if (::symlink(name, options.linkPath.c_str()) != 0) {
      return fail(systemReason(options.linkPath.c_str()));
    }
    // Set only after symlink() succeeded, so the destructor never removes a link this object did
    // not make.
    emulator->linked_ = true;
  }
  // Started last, because run() uses the descriptors without a lock. The raw pointer stays good
  // since the destructor joins the thread.
  emulator->thread_ = std::thread([raw = emulator.get()] { raw->run(); });
  return emulator;
}

// The order matters: set the flag, wake the thread, join it, then close. Without the wake byte the
// thread could sleep in ppoll() with no time limit, and closing first would leave it polling
// closed descriptors.
PtyEmulator::~PtyEmulator() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &wake, 1);
    thread_.join();
  }
  if (linked_) ::unlink(options_.linkPath.c_str());
  for (int fd : {master_, slave_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::int64_t PtyEmulator::nowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PtyEmulator::setSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
  // Either call also cancels a countdown armed by silenceAfter().
  silenceCountdown_ = 0;
  if (silent) outgoing_.clear();
}

void PtyEmulator::spoilSearchAnswers(std::uint8_t stray, unsigned passes) {
  std::lock_guard lock(mutex_);
  model_.spoilSearchAnswers(stray, passes);
}

// The byte that brings the count to zero is itself unanswered: after silenceAfter(3) two bytes
// reach the model and the third starts the silence. Zero has to be handled apart, since a
// countdown of 0 means that none is armed.
void PtyEmulator::silenceAfter(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (bytes == 0) {
    silent_ = true;
    outgoing_.clear();
  } else {
    silenceCountdown_ = bytes;
  }
}

// The mutex is held while fn runs and is not recursive, so fn must not call back into this
// object's locking methods, such as lineCounters().
void PtyEmulator::inspect(const std::function<void()>& fn) const {
  std::lock_guard lock(mutex_);
  fn();
}

Ds2480bCounters PtyEmulator::chipCounters() const {
  std::lock_guard lock(mutex_);
  return model_.counters();
}

LineCounters PtyEmulator::lineCounters() const {
  std::lock_guard lock(mutex_);
  return line_;
}

bool PtyEmulator::inDataMode() const {
  std::lock_guard lock(mutex_);
  return model_.inDataMode();
}

bool PtyEmulator::pulseRunning() const {
  std::lock_guard lock(mutex_);
  return model_.pulseRunning();
}

unsigned PtyEmulator::hostSendRate() const {
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) return 0;
  return rateOfSpeedCode(static_cast<unsigned>(::cfgetospeed(&settings)));
}

unsigned PtyEmulator::hostReceiveRate() const {
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) return 0;
  // An input speed of 0 means "as the output speed".
  const speed_t input = ::cfgetispeed(&settings);
  return rateOfSpeedCode(static_cast<unsigned>(input == B0 ? ::cfgetospeed(&settings) : input));
}

// At 9600 baud 10 bit times are 1041.67 microseconds, rounded to 1042. An unpaced line gets 0, so
// answers are due at once.
std::int64_t PtyEmulator::byteTimeMicros(unsigned rate) const {
  return options_.paced ? std::llround(byteMicros(rate)) : 0;
}

// The caller holds the mutex. Bytes that arrive during silence are still counted in bytesIn but
// never reach the model.
void PtyEmulator::takeBytes(const std::uint8_t* bytes, std::size_t count) {
  const std::int64_t now = nowMicros();
  // The bytes of one read were all sent at the rate the host's line runs at now.
  const unsigned hostRate = hostSendRate();
  std::vector<std::uint8_t> answers;
  ++line_.reads;
  for (std::size_t i = 0; i < count; ++i) {
    ++line_.bytesIn;
    if (silent_) continue;
    if (silenceCountdown_ > 0 && --silenceCountdown_ == 0) {
      silent_ = true;
      outgoing_.clear();
      continue;
    }
    // Asked again for each byte, because an earlier byte of the same read may have changed the
    // adapter's rate.
    const unsigned rate = model_.baudRate();
    std::uint8_t byte = bytes[i];
    if (rate != hostRate) {
      byte = garbledByte(byte);
      ++line_.garbledIn;
    }
    // On a paced line a byte is complete one byte time after the previous one, at the earliest.
    rxFreeMicros_ = std::max(rxFreeMicros_, now) + byteTimeMicros(rate);
    answers.clear();
    model_.receive(byte, rxFreeMicros_, answers);
    // Handling the byte may have silenced the bus; the answers to this byte are then dropped with
    // the queued ones.
    if (bus_.adapterSilent()) {
      silent_ = true;
      outgoing_.clear();
      continue;
    }
    // A baud change answers at the new rate already.
    const unsigned answerRate = model_.baudRate();
    for (std::uint8_t answer : answers) {
      // Answers follow one another on the line. Paced at 9600 baud, a byte read at time 0 on an
      // idle line is complete at 1042, its first answer is due at 2084 and its second at 3126.
      txFreeMicros_ = std::max(txFreeMicros_, rxFreeMicros_) + byteTimeMicros(answerRate);
      outgoing_.push_back({answer, txFreeMicros_, answerRate});
    }
  }
}

void PtyEmulator::sendDueAnswers() {
  if (!silent_) {
    std::vector<std::uint8_t> answers;
    const std::int64_t now = nowMicros();
    // Lets the model act on time alone, such as a pulse that ends without a new host byte.
    model_.advanceTo(now, answers);
    for (std::uint8_t answer : answers) outgoing_.push_back({answer, now, model_.baudRate()});
  }
  const std::int64_t now = nowMicros();
  // Only the leading run of due answers is taken; one that is not due yet holds back those behind
  // it, which keeps the byte order.
  std::size_t due = 0;
  while (due < outgoing_.size() && outgoing_[due].dueMicros <= now) ++due;
  if (due == 0) return;
  const unsigned hostRate = hostReceiveRate();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(due);
  for (std::size_t i = 0; i < due; ++i) {
    const Scheduled& answer = outgoing_[i];
    bytes.push_back(answer.rate == hostRate ? answer.byte : garbledByte(answer.byte));
  }
  const ssize_t written = ::write(master_, bytes.data(), bytes.size());
  const int error = errno;
  switch (afterWrite(written, error)) {
    case AfterWrite::Sent:
      break;
    case AfterWrite::WaitUntilWritable:
      // The host is not reading and the terminal's buffer is full: wait until it drains.
      writeBlocked_ = true;
      return;
    // The answers stay queued and are still due, so the next wait is 0 and the loop comes straight
    // back.
    case AfterWrite::Retry:
      return;
    case AfterWrite::Drop:
      line_.dropped += due;
      outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(due));
      return;
  }
  // A short write takes only the front of the queue. Counting garbled answers here, after the
  // write, keeps those left over from being counted twice.
  for (std::size_t i = 0; i < static_cast<std::size_t>(written); ++i) {
    if (outgoing_[i].rate != hostRate) ++line_.garbledOut;
  }
  outgoing_.erase(outgoing_.begin(), outgoing_.begin() + written);
  line_.bytesOut += static_cast<std::uint64_t>(written);
}

std::optional<std::int64_t> PtyEmulator::waitMicros() const {
  std::optional<std::int64_t> next;
  // A blocked queue sets no deadline: its front is already due, so the wait would be 0 and the
  // loop would spin until the host reads. POLLOUT wakes it instead.
  if (!outgoing_.empty() && !writeBlocked_) next = outgoing_.front().dueMicros;
  if (const auto pulseEnd = model_.pulseDeadline()) {
    next = next ? std::min(*next, *pulseEnd) : *pulseEnd;
  }
  if (!next) return std::nullopt;
  // A deadline already past gives 0, a poll that returns at once, and not a negative timeout.
  return std::max<std::int64_t>(*next - nowMicros(), 0);
}

void PtyEmulator::run() {
  std::uint8_t buffer[256];
  for (;;) {
    std::optional<std::int64_t> wait;
    bool wantWrite;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      wait = waitMicros();
      wantWrite = writeBlocked_;
    }
    pollfd entries[2] = {{master_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {wakeRead_, POLLIN, 0}};
    // Microsecond waits: a paced answer is due a fraction of a millisecond after its byte.
    timespec timeout{};
    if (wait) {
      timeout.tv_sec = static_cast<time_t>(*wait / 1'000'000);
      // A wait of 1,500,000 microseconds becomes 1 s and 500,000,000 ns.
      timeout.tv_nsec = static_cast<long>(*wait % 1'000'000) * 1000;
    }
    if (::ppoll(entries, 2, wait ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) return;
    // The emulator holds the slave open, so a hang-up here means the terminal itself is gone.
    if ((entries[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (entries[0].revents & POLLIN) == 0) {
      // A hang-up with input still waiting does not end the loop; the bytes are read first.
      return;
    }
    if ((entries[1].revents & POLLIN) != 0) {
      char drain[16];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    std::lock_guard lock(mutex_);
    // Checked again because the destructor may have set it while the thread slept without the
    // lock.
    if (stopping_) return;
    if ((entries[0].revents & POLLOUT) != 0) writeBlocked_ = false;
    if ((entries[0].revents & POLLIN) != 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) takeBytes(buffer, static_cast<std::size_t>(n));
    }
    // Runs on each pass, whatever ended the wait, since a plain timeout is how paced answers come
    // due.
    sendDueAnswers();
  }
}

}  // namespace qtm614::emulator
