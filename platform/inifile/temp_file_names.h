#pragma once
// The names of our temporary files beside a settings file, the same on every system:
// ".<file name>.saving-" and six letters or digits. Hidden, and of a form no user picks, so that
// one left behind by a crash can be told from the user's own files and removed later. Templates
// over the character type: the POSIX layer spells names in char, the Win32 layer in wchar_t.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qtm614::ini {

// The characters of the name's random part (those mkostemp fills "XXXXXX" with).
inline constexpr std::string_view kTempNameLetters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr std::size_t kTempNameRandomLength = 6;

// ".<file name>.saving-": what every temporary file of fileName starts with.
template <class Char>
std::basic_string<Char> tempNamePrefix(std::basic_string_view<Char> fileName) {
  std::basic_string<Char> prefix(1, Char('.'));
  prefix += fileName;
  for (const char c : std::string_view(".saving-")) prefix += Char(c);
  return prefix;
}

template <class Char>
bool isOurTempFile(std::basic_string_view<Char> entry, std::basic_string_view<Char> fileName) {
  const std::basic_string<Char> prefix = tempNamePrefix(fileName);
  if (entry.size() != prefix.size() + kTempNameRandomLength || !entry.starts_with(prefix)) {
    return false;
  }
  entry.remove_prefix(prefix.size());
  return std::all_of(entry.begin(), entry.end(), [](Char c) {
    const auto code = static_cast<std::uint32_t>(c);
    return code < 128 && kTempNameLetters.find(static_cast<char>(code)) != std::string_view::npos;
  });
}

}  // namespace qtm614::ini
