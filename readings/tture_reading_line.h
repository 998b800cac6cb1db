#pragma once
// The readings window's line for one reading: the Celsius text right-aligned in 9 characters,
// " degrees C: ~", a 41-character bar from 15 to 37 degrees C, and "~": 64 characters.

#include <cstdint>
#include <optional>
#include <string>

// The no-reading value: a reading that failed.
inline constexpr std::int32_t kNoReading = 2147483647;

// The line for liTmpL (centi-kelvin in its low 16 bits), or nothing for the no-reading value.
std::optional<std::string> ttureReadingLine(std::int32_t liTmpL);
