/*
 * Asks Windows for the message that belongs to an error number, trims its end and returns it as
 * UTF-8, or the bare number when no text is left.
 */
#include "platform/winapi/error_text.h"

#include <windows.h>

#include "platform/winapi/wide_text.h"

namespace qtm614::winapi {

std::string errorText(std::uint32_t error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  // FormatMessageW allocated this buffer, so it is freed here, after the text was copied out.
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(error);
  return narrow(text);
}

}  // namespace qtm614::winapi
