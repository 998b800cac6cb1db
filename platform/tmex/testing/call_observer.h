#pragma once
// For tests: an object that sees every call made to the eight entry points, through the library's
// entry-point hook.

#include <cstdint>
#include <vector>

#include "platform/tmex/entry_point.h"

namespace qtm614::tmex {

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // After each call; the arguments as entry_point.h describes them.
  virtual void called(EntryPoint entry, std::int32_t session,
                      const std::vector<std::int32_t>& args) = 0;
};

// One observer at a time; nullptr removes it (and the library's hook with it).
void setCallObserver(CallObserver* observer);

}  // namespace qtm614::tmex
