#pragma once
// Names of the eight entry points, and a hook that sees every call made to them.

#include <cstdint>
#include <vector>

namespace qtm614::tmex {

enum class EntryPoint {
  StartSession,
  Setup,
  Rom,
  StrongAccess,
  Access,
  TouchByte,
  OneWireLevel,
  EndSession
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // After each call: the entry point, the session handle (for StartSession its answer) and the
  // arguments (StartSession: port number, port type; Rom: the 8 ROM elements after the call;
  // TouchByte: the byte; OneWireLevel: operation, level, prime; others none).
  virtual void called(EntryPoint entry, std::int32_t session,
                      const std::vector<std::int32_t>& args) = 0;
};

// One observer at a time; nullptr removes it.
void setCallObserver(CallObserver* observer);

}  // namespace qtm614::tmex
