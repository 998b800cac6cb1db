#pragma once
// What a session start asks of a port type's factory.

#include <cstdint>
#include <string>

namespace qtm614::tmex {

struct PortRequest {
  std::int16_t portType = 0;
  std::int16_t portNum = 0;
  // The path bound to this port number (bindPortPath in registry.h), or else the one that the
  // port type's descriptor gives it; empty when neither applies.
  std::string devicePath;
  void* options = nullptr;  // as given to TMExtendedStartSession; usually null
};

}  // namespace qtm614::tmex
