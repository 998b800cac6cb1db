#pragma once
// The scripting side of the stand-in IBFS32.DLL, as the tests call it (plain cdecl exports,
// found with GetProcAddress in the loaded library).

#include <cstdint>

struct StandInCall {
  char entry[32];        // "TMTouchByte"
  std::int32_t args[4];  // 32-bit arguments whole, 16-bit ones as the low half only
  std::uint32_t esp;     // the stack pointer the entry was called with
};

using StandInResetFn = void (*)();
// Queues the answer of the next call of entry (its own answer otherwise).
using StandInScriptFn = void (*)(const char* entry, std::int32_t answer);
using StandInCallCountFn = int (*)();
using StandInCallAtFn = const StandInCall* (*)(int index);

// The sessions it hands out lie where a 16-bit handle cannot reach them.
inline constexpr std::int32_t kStandInFirstSession = 0x12340001;
