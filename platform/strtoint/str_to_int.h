#pragma once
// The one integer conversion of the program's texts: optional leading blanks, an optional sign,
// then decimal digits, or "$" and hexadecimal digits (either letter case). Nothing may follow.
// The signed value must lie in the 32-bit range. Anything else is a failure (no value).

#include <cstdint>
#include <optional>
#include <string_view>

namespace qtm614 {

std::optional<std::int32_t> strToInt(std::string_view text);

}  // namespace qtm614
