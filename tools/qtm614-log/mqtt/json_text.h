#pragma once
// The little JSON the logger sends: strings escaped as RFC 8259 asks, numbers in their shortest
// exact form.

#include <optional>
#include <string>
#include <string_view>

namespace qtm614::mqtt {

// A JSON string with its quotes: '"', '\' and control characters escaped; other bytes (UTF-8)
// kept as they are.
std::string jsonString(std::string_view text);
// The shortest decimal that reads back as the same double; null when there is none (NaN, an
// infinity) or no value.
std::string jsonNumber(std::optional<double> value);

}  // namespace qtm614::mqtt
