#include <windows.h>

#include <algorithm>

#include "platform/tmex/adapters/ds2480b/serial_port.h"
#include "platform/winapi/error_text.h"
#include "platform/winapi/wide_text.h"

namespace qtm614::ds2480b {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the line is held in the break state: more than two characters at 9600 baud.
constexpr DWORD kBreakLengthMs = 2;

DWORD millisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  // Round up so that a wait of less than a millisecond does not become a busy loop.
  return left <= 0 ? 0 : static_cast<DWORD>(left) + 1;
}

IoStatus statusOfError(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:  // a USB converter that was unplugged
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_OPERATION_ABORTED:
      return IoStatus::Closed;
    default:
      return IoStatus::Failed;
  }
}

class Win32SerialPort : public SerialPort {
 public:
  explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}
  ~Win32SerialPort() override {
    // A device that has stopped taking output would otherwise hold the close for the write
    // time-out: what is still queued is dropped.
    PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
    CloseHandle(handle_);
  }
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  IoStatus write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    const auto deadline = SteadyClock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD left = millisecondsLeft(deadline);
      if (left == 0) return IoStatus::TimedOut;
      COMMTIMEOUTS timeouts{};
      timeouts.ReadIntervalTimeout = MAXDWORD;  // reads are set again before each read
      timeouts.WriteTotalTimeoutConstant = left;
      if (!SetCommTimeouts(handle_, &timeouts)) return statusOfError(GetLastError());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                     &written, nullptr)) {
        return statusOfError(GetLastError());
      }
      done += written;
    }
    return IoStatus::Ok;
  }

  IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    const auto deadline = SteadyClock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      const IoStatus status =
          readSome(bytes.data() + done, static_cast<DWORD>(bytes.size() - done), deadline, got);
      if (status != IoStatus::Ok) return status;
      done += got;
    }
    return IoStatus::Ok;
  }

  IoStatus discardFor(std::chrono::milliseconds duration) override {
    const auto deadline = SteadyClock::now() + duration;
    std::uint8_t sink[64];
    for (;;) {
      DWORD got = 0;
      const IoStatus status = readSome(sink, sizeof sink, deadline, got);
      if (status == IoStatus::TimedOut) return IoStatus::Ok;
      if (status != IoStatus::Ok) return status;
    }
  }

  void flush() override {
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  }

  void sendBreak() override {
    // A pseudo-terminal behind Wine, or a converter without break support, refuses this; that is
    // harmless.
    if (!SetCommBreak(handle_)) return;
    Sleep(kBreakLengthMs);
    ClearCommBreak(handle_);
  }

  IoStatus setLineRate(unsigned baud) override {
    if (baud != 9600 && baud != 19200 && baud != 57600 && baud != 115200) return IoStatus::Failed;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) return statusOfError(GetLastError());
    if (dcb.BaudRate == baud) return IoStatus::Ok;
    // What is queued still leaves at the old rate: a serial port's flush waits until the
    // transmitter is empty.
    if (!FlushFileBuffers(handle_)) return statusOfError(GetLastError());
    dcb.BaudRate = baud;
    if (!SetCommState(handle_, &dcb)) return statusOfError(GetLastError());
    return IoStatus::Ok;
  }

 private:
  // Reads what has arrived, waiting until at least one byte is there or the deadline passes.
  IoStatus readSome(std::uint8_t* data, DWORD size, SteadyClock::time_point deadline, DWORD& got) {
    for (;;) {
      const DWORD left = millisecondsLeft(deadline);
      if (left == 0) return IoStatus::TimedOut;
      // MAXDWORD, MAXDWORD, n: return as soon as a byte is there, or with none after n ms.
      COMMTIMEOUTS timeouts{};
      timeouts.ReadIntervalTimeout = MAXDWORD;
      timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
      timeouts.ReadTotalTimeoutConstant = std::min<DWORD>(left, MAXDWORD - 1);
      if (!SetCommTimeouts(handle_, &timeouts)) return statusOfError(GetLastError());
      if (!ReadFile(handle_, data, size, &got, nullptr)) return statusOfError(GetLastError());
      if (got > 0) return IoStatus::Ok;
    }
  }

  HANDLE handle_;
};

bool configureLine(HANDLE handle) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) return false;
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  // The adapter draws its power from DTR and RTS: both are raised while the port is open.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  return SetCommState(handle, &dcb) != 0;
}

}  // namespace

SerialOpenResult openSerialPort(const std::string& path) {
  SerialOpenResult result;
  // Exclusive (no sharing), so that no other program talks to the adapter during the session.
  const HANDLE handle = CreateFileW(winapi::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    result.error = static_cast<int>(GetLastError());
    result.reason = winapi::errorText(static_cast<DWORD>(result.error));
    return result;
  }
  if (!configureLine(handle)) {
    result.error = static_cast<int>(GetLastError());
    result.reason = winapi::errorText(static_cast<DWORD>(result.error));
    CloseHandle(handle);
    return result;
  }
  // Raised again explicitly: some drivers apply the DCB's line states only on the next change.
  // Over a pseudo-terminal Wine answers these with "not supported"; the line works all the same.
  EscapeCommFunction(handle, SETDTR);
  EscapeCommFunction(handle, SETRTS);
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  result.port = std::make_unique<Win32SerialPort>(handle);
  return result;
}

}  // namespace qtm614::ds2480b
