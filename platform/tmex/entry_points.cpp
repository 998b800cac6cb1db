// The eight entry points: look the session up, let its port driver answer, tell the hook.

#include <array>
#include <initializer_list>

#include "platform/tmex/entry_point.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "platform/tmex/tmex_api.h"

using qtm614::tmex::EntryPoint;

namespace {

qtm614::tmex::EntryPointHook hook = nullptr;

// Each call site tests observed() first, so the arguments are gathered only for a hook.
bool observed() { return hook != nullptr; }

void tell(EntryPoint entry, std::int32_t session, std::initializer_list<std::int32_t> args = {}) {
  hook(entry, session, std::span<const std::int32_t>(args.begin(), args.size()));
}

// The rules of TMOneWireLevel that hold whatever the port type, so that no driver keeps them: a
// read ignores level and prime (the driver is asked for a read alone); a set with an operation,
// level or prime out of range is -2; the 12 V program pulse (level 3) can destroy 5 V chips and is
// never sent to any adapter: -3. A driver is reached only with a read or a set of level 0-2.
std::int16_t oneWireLevel(qtm614::tmex::PortDriver& d, std::int16_t operation, std::int16_t level,
                          std::int16_t prime) {
  using namespace qtm614::tmex;
  if (operation == kLevelOperationRead) return d.oneWireLevel(operation, kLevelNormal, kPrimeNow);
  if (operation != kLevelOperationSet || level < kLevelNormal || level > kLevelProgramPulse ||
      prime < kPrimeNow || prime > kPrimeAfterNextByte) {
    return kBadArgument;
  }
  if (level == kLevelProgramPulse) return kNotSupported;
  return d.oneWireLevel(operation, level, prime);
}

void tellRom(std::int32_t session, const std::int16_t* romBuffer) {
  std::array<std::int32_t, 8> args{};
  if (romBuffer == nullptr) return hook(EntryPoint::Rom, session, {});
  for (std::size_t k = 0; k < args.size(); ++k) args[k] = romBuffer[k];
  hook(EntryPoint::Rom, session, args);
}

}  // namespace

void qtm614::tmex::setEntryPointHook(EntryPointHook h) { hook = h; }

std::int32_t TMExtendedStartSession(std::int16_t portNum, std::int16_t portType, void* options) {
  const std::int32_t r = qtm614::tmex::startSession(portNum, portType, options);
  if (observed()) [[unlikely]]
    tell(EntryPoint::StartSession, r, {portNum, portType});
  return r;
}

std::int16_t TMSetup(std::int32_t session) {
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  const std::int16_t r = d != nullptr ? d->setup() : qtm614::tmex::kInvalidSession;
  if (observed()) [[unlikely]]
    tell(EntryPoint::Setup, session);
  return r;
}

std::int16_t TMRom(std::int32_t session, void* stateBuffer, std::int16_t* romBuffer) {
  (void)stateBuffer;  // the session keeps its own state
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  std::int16_t r = qtm614::tmex::kInvalidSession;
  if (d != nullptr) r = romBuffer != nullptr ? d->rom(romBuffer) : qtm614::tmex::kBadArgument;
  if (observed()) [[unlikely]]
    tellRom(session, romBuffer);
  return r;
}

std::int16_t TMStrongAccess(std::int32_t session, void* stateBuffer) {
  (void)stateBuffer;
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  const std::int16_t r = d != nullptr ? d->strongAccess() : qtm614::tmex::kInvalidSession;
  if (observed()) [[unlikely]]
    tell(EntryPoint::StrongAccess, session);
  return r;
}

std::int16_t TMAccess(std::int32_t session, void* stateBuffer) {
  (void)stateBuffer;
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  const std::int16_t r = d != nullptr ? d->access() : qtm614::tmex::kInvalidSession;
  if (observed()) [[unlikely]]
    tell(EntryPoint::Access, session);
  return r;
}

std::int16_t TMTouchByte(std::int32_t session, std::int16_t byte) {
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  const std::int16_t r = d != nullptr ? d->touchByte(byte) : qtm614::tmex::kInvalidSession;
  if (observed()) [[unlikely]]
    tell(EntryPoint::TouchByte, session, {byte});
  return r;
}

std::int16_t TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level,
                            std::int16_t prime) {
  qtm614::tmex::PortDriver* d = qtm614::tmex::findSession(session);
  const std::int16_t r =
      d != nullptr ? oneWireLevel(*d, operation, level, prime) : qtm614::tmex::kInvalidSession;
  if (observed()) [[unlikely]]
    tell(EntryPoint::OneWireLevel, session, {operation, level, prime});
  return r;
}

std::int16_t TMEndSession(std::int32_t session) {
  const std::int16_t r = qtm614::tmex::endSession(session);
  if (observed()) [[unlikely]]
    tell(EntryPoint::EndSession, session);
  return r;
}
