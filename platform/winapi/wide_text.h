#pragma once
// The program keeps text as UTF-8; the wide Win32 calls take UTF-16.

#include <string>
#include <string_view>

namespace qtm614::winapi {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace qtm614::winapi
