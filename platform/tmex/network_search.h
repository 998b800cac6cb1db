#pragma once
// A search of the whole network, beyond the eight entry points (for the bus scanner).

#include <cstdint>

#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

// Every chip on the session's network (alarmOnly: only those that answer Alarm Search), each
// once. status -200 for an unknown handle. The ROM loaded with TMRom is left as it was.
SearchOutcome searchNetwork(std::int32_t session, bool alarmOnly = false);

}  // namespace qtm614::tmex
