// The stand-in IBFS32.DLL: it records every call and answers as the test scripted, else as a
// ready adapter with one DS18B20 at 21.5 degrees C would. Built to catch faults in the declarations
// of whoever calls it, not to share them: it reads the entry points' arguments from their stack
// slots itself.

#include "tests/windows/standin/standin.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

extern "C" {
std::uint32_t standin_entry_esp = 0;
}

namespace {

std::vector<StandInCall>& calls() {
  static std::vector<StandInCall> all;
  return all;
}

std::map<std::string, std::deque<std::int32_t>>& script() {
  static std::map<std::string, std::deque<std::int32_t>> answers;
  return answers;
}

std::int32_t nextSession = kStandInFirstSession;

// The scratchpad of a DS18B20 at 21.5 degrees C, CRC last: the nine bytes that Read Scratchpad
// ($BE) brings, one for each $FF that follows it.
constexpr std::uint8_t kScratchpad[9] = {0x58, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x08, 0x10, 0xF9};
int scratchpadRead = 9;  // bytes of it given since the last $BE

// The low half of a 16-bit argument's stack slot, as a 16-bit callee reads it.
std::int32_t low(std::int32_t slot) { return static_cast<std::int16_t>(slot & 0xFFFF); }

std::int32_t answer(const char* entry, std::initializer_list<std::int32_t> args,
                    std::int32_t otherwise) {
  StandInCall call{};
  std::strncpy(call.entry, entry, sizeof call.entry - 1);
  int i = 0;
  for (const std::int32_t a : args) call.args[i++] = a;
  call.esp = standin_entry_esp;
  calls().push_back(call);
  auto& queued = script()[entry];
  if (queued.empty()) return otherwise;
  const std::int32_t scripted = queued.front();
  queued.pop_front();
  return scripted;
}

}  // namespace

extern "C" {

__declspec(dllexport) void StandInReset() {
  calls().clear();
  script().clear();
}

__declspec(dllexport) void StandInScript(const char* entry, std::int32_t value) {
  script()[entry].push_back(value);
}

__declspec(dllexport) int StandInCallCount() { return static_cast<int>(calls().size()); }

__declspec(dllexport) const StandInCall* StandInCallAt(int index) {
  return index >= 0 && index < StandInCallCount() ? &calls()[static_cast<std::size_t>(index)]
                                                  : nullptr;
}

std::int32_t standin_start_session(std::int32_t portNum, std::int32_t portType, void* options) {
  return answer("TMExtendedStartSession",
                {low(portNum), low(portType), static_cast<std::int32_t>(options != nullptr)},
                nextSession++);
}

std::int32_t standin_setup(std::int32_t session) { return answer("TMSetup", {session}, 1); }

std::int32_t standin_rom(std::int32_t session, void* state, std::int16_t* rom) {
  const std::int32_t first = rom != nullptr ? rom[0] : -1;
  return answer("TMRom", {session, static_cast<std::int32_t>(state != nullptr), first}, 1);
}

std::int32_t standin_strong_access(std::int32_t session, void* state) {
  return answer("TMStrongAccess", {session, static_cast<std::int32_t>(state != nullptr)}, 1);
}

std::int32_t standin_access(std::int32_t session, void* state) {
  return answer("TMAccess", {session, static_cast<std::int32_t>(state != nullptr)}, 1);
}

std::int32_t standin_touch_byte(std::int32_t session, std::int32_t byte) {
  // The bus echoes what is sent, as with no chip pulling a bit low, but for a chip's scratchpad
  // after Read Scratchpad.
  const std::int32_t sent = low(byte) & 0xFF;
  std::int32_t seen = sent;
  if (sent == 0xFF && scratchpadRead < 9) seen = kScratchpad[scratchpadRead++];
  if (sent == 0xBE) scratchpadRead = 0;
  return answer("TMTouchByte", {session, low(byte)}, seen);
}

std::int32_t standin_one_wire_level(std::int32_t session, std::int32_t operation,
                                    std::int32_t level, std::int32_t prime) {
  return answer("TMOneWireLevel", {session, low(operation), low(level), low(prime)}, low(level));
}

std::int32_t standin_end_session(std::int32_t session) {
  return answer("TMEndSession", {session}, 1);
}

}  // extern "C"
