#pragma once
// The system's local date and time, one implementation per system (picked by CMake).

#include "platform/clock/clock.h"

namespace qtm614 {

LocalDateTime systemLocalNow();

}  // namespace qtm614
