/*
 * Gathers UTF-8 text in pending_ and passes it to a Windows handle in pieces that end on a
 * character boundary. A newline, a flush or 4096 waiting bytes makes writePending cut off the
 * whole characters and hand them to write, which sends UTF-16 to a console and plain bytes
 * elsewhere.
 */
#include "tools/console/console_stream_windows.h"

#include <algorithm>

#include "platform/winapi/wide_text.h"
#include "tools/console/utf8_boundary.h"

namespace qtm614::console {
namespace {

// Text waits for the end of a line, or for this much of it.
constexpr std::size_t kPendingLimit = 4096;

bool isConsoleHandle(HANDLE handle) {
  // GetConsoleMode succeeds only on a console handle; the mode itself is not used.
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

HandleStreamBuffer::HandleStreamBuffer(HANDLE handle)
    : handle_(handle), console_(isConsoleHandle(handle)) {}

// No more bytes can come, so an unfinished sequence goes out too. The handle stays open.
HandleStreamBuffer::~HandleStreamBuffer() { writePending(true); }

HandleStreamBuffer::int_type HandleStreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  pending_ += ch;
  if (ch == '\n' || pending_.size() >= kPendingLimit) writePending(false);
  return c;
}

std::streamsize HandleStreamBuffer::xsputn(const char* text, std::streamsize count) {
  const std::string_view piece(text, static_cast<std::size_t>(count));
  pending_ += piece;
  // Looking at the new piece is enough: an earlier newline has already caused a write.
  if (piece.find('\n') != std::string_view::npos || pending_.size() >= kPendingLimit) {
    writePending(false);
  }
  return count;
}

int HandleStreamBuffer::sync() {
  writePending(false);
  return 0;
}

void HandleStreamBuffer::writePending(bool all) {
  // With 61 E2 82 pending the length is 1; E2 82 wait for their third byte.
  const std::size_t length = all ? pending_.size() : completeUtf8Length(pending_);
  if (length == 0) return;
  write(std::string_view(pending_).substr(0, length));
  pending_.erase(0, length);
}

void HandleStreamBuffer::write(std::string_view bytes) {
  // Nothing to write to (a program started without standard handles): the text is dropped.
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return;
  if (console_) {
    const std::wstring wide = winapi::widen(bytes);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle_, wide.data() + at, chunk, &written, nullptr) || written == 0) {
        return;
      }
      at += written;
    }
    return;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(bytes.size() - at);
    // A write may take fewer bytes than asked, so the loop goes on from there; one that makes no
    // progress ends it.
    if (!WriteFile(handle_, bytes.data() + at, chunk, &written, nullptr) || written == 0) return;
    at += written;
  }
}

}  // namespace qtm614::console
