#pragma once
// A port type for tests of the layers above the library: it answers the entry points at their own
// level, so a test can make any call return any value and look at every call made.
//
// While a ScriptedPort exists it records every call to the eight entry points, whatever the port
// type or handle (calls with an unknown or ended handle are recorded and answer -200 from the
// core). It answers the calls of its own sessions (port type kPortType): a pushed answer first,
// else the onCall function, else the default:
//   StartSession: a fresh handle from the session table; an answer <= 0 creates no session and is
//                 returned as is; a positive answer becomes the session's handle.
//   Setup 1, Rom 1, StrongAccess 1, Access 1, EndSession 1;
//   TouchByte echoes the byte sent; OneWireLevel answers the level set (a read answers the level
//   last set, 0 at first).
// TMRom loads elements 0-7 when element 0 is non-zero and copies the loaded ROM back when it is 0,
// before the answer is chosen; the recorded arguments are the elements after the call.
// Sessions still open when the object goes away are ended (without asking for an answer; nor
// does a takeover of the port or the test reset ask).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/tmex/entry_point.h"
#include "platform/tmex/testing/call_observer.h"

namespace qtm614::tmex {

struct ScriptedCall {
  EntryPoint entry;
  std::int32_t session;  // for StartSession: 0 while it is answered, its answer once recorded
  std::vector<std::int32_t> args;
};

class ScriptedPort {
 public:
  static constexpr std::int16_t kPortType = 90;

  ScriptedPort();  // registers kPortType for the object's lifetime; one object at a time
  ~ScriptedPort();
  ScriptedPort(const ScriptedPort&) = delete;
  ScriptedPort& operator=(const ScriptedPort&) = delete;

  void push(EntryPoint entry, std::int32_t result);
  void setDefault(EntryPoint entry, std::int32_t result);
  void onCall(EntryPoint entry, std::function<std::int32_t(const ScriptedCall&)> answer);
  const std::vector<ScriptedCall>& calls() const;
  std::size_t count(EntryPoint entry) const;
  void clearCalls();

  // How many sessions of this port type are open.
  std::size_t openSessions() const;

  // Used by the port's sessions: the answer to a call of one of them.
  std::int32_t answer(const ScriptedCall& call, std::int32_t builtInDefault);
  void record(const ScriptedCall& call);

 private:
  class Recorder;
  std::optional<std::int32_t> scripted(const ScriptedCall& call);

  std::vector<ScriptedCall> calls_;
  std::map<EntryPoint, std::deque<std::int32_t>> pushed_;
  std::map<EntryPoint, std::int32_t> defaults_;
  std::map<EntryPoint, std::function<std::int32_t(const ScriptedCall&)>> answers_;
  Recorder* recorder_ = nullptr;
};

}  // namespace qtm614::tmex
