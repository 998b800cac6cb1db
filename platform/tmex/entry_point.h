#pragma once
// Names of the eight entry points, and the one hook through which a test can see every call.
// Without a hook a call costs a test of one pointer; the arguments are only gathered for a hook.

#include <cstdint>
#include <span>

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

// After each call: the entry point, the session handle (for StartSession its answer) and the
// arguments (StartSession: port number, port type; Rom: the 8 ROM elements after the call;
// TouchByte: the byte; OneWireLevel: operation, level, prime; others none).
using EntryPointHook = void (*)(EntryPoint entry, std::int32_t session,
                                std::span<const std::int32_t> args);

// One hook at a time; nullptr removes it. The testing library's call observer installs it.
void setEntryPointHook(EntryPointHook hook);

}  // namespace qtm614::tmex
