/*
 * Stands in for the bus under the entry points: the constructor registers a port type whose
 * sessions are ScriptedDrivers, and each of their calls becomes a ScriptedCall that scripted()
 * looks up. Recording runs separately, through the Recorder and the library's hook, so it also
 * covers calls of other port types. The drivers and the recorder refer back to the ScriptedPort,
 * which therefore has to outlive them.
 */
#include "platform/tmex/testing/scripted_port.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/tmex/registry.h"
#include "platform/tmex/session_table.h"
#include "platform/tmex/testing/call_observer.h"

namespace qtm614::tmex {
namespace {

ScriptedPort* living = nullptr;

// One session of the scripted port type: every call is answered by the ScriptedPort.
class ScriptedDriver : public PortDriver {
 public:
  explicit ScriptedDriver(ScriptedPort& port) : port_(port) {}

  void opened(std::int32_t handle) override { handle_ = handle; }
  std::int16_t setup() override { return ask(EntryPoint::Setup, {}, 1); }
  // romBuffer needs eight elements. The load or copy happens whatever the answer is, so a scripted
  // failure still changes loaded_ or the buffer.
  std::int16_t rom(std::int16_t* romBuffer) override {
    if (romBuffer[0] != 0) {
      for (std::size_t k = 0; k < 8; ++k) loaded_[k] = romBuffer[k];
    } else {
      for (std::size_t k = 0; k < 8; ++k) romBuffer[k] = loaded_[k];
    }
    return ask(EntryPoint::Rom, std::vector<std::int32_t>(romBuffer, romBuffer + 8), 1);
  }
  std::int16_t strongAccess() override { return ask(EntryPoint::StrongAccess, {}, 1); }
  std::int16_t access() override { return ask(EntryPoint::Access, {}, 1); }
  std::int16_t touchByte(std::int16_t byte) override {
    return ask(EntryPoint::TouchByte, {byte}, byte);
  }
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override {
    const std::int16_t builtIn = operation == 0 ? level : level_;
    const std::int16_t r = ask(EntryPoint::OneWireLevel, {operation, level, prime}, builtIn);
    // Stored even when a script answered otherwise: with 3 pushed, setting level 1 answers 3, and
    // a later unscripted read answers 1.
    if (operation == 0) level_ = level;
    return r;
  }
  std::int16_t endSession() override { return ask(EntryPoint::EndSession, {}, 1); }
  void released() override {}

 private:
  // An answer of 40000 comes back as -25536.
  std::int16_t ask(EntryPoint entry, std::vector<std::int32_t> args, std::int32_t builtIn) {
    const ScriptedCall call{entry, handle_, std::move(args)};
    // Answers wrap to 16 bits, as the library's results are.
    return static_cast<std::int16_t>(port_.answer(call, builtIn) & 0xFFFF);
  }

  ScriptedPort& port_;
  std::int32_t handle_ = 0;
  std::int16_t loaded_[8] = {};
  std::int16_t level_ = 0;
};

}  // namespace

// Sees every entry-point call while the port exists.
class ScriptedPort::Recorder : public CallObserver {
 public:
  explicit Recorder(ScriptedPort& port) : port_(port) {}
  void called(EntryPoint entry, std::int32_t session,
              const std::vector<std::int32_t>& args) override {
    port_.record(ScriptedCall{entry, session, args});
  }

 private:
  ScriptedPort& port_;
};

// A second object would take the observer slot from the first and clear it at its own end, so the
// process stops instead.
ScriptedPort::ScriptedPort() {
  if (living != nullptr) {
    std::fputs("ScriptedPort: only one may exist at a time\n", stderr);
    std::abort();
  }
  living = this;
  recorder_ = new Recorder(*this);
  setCallObserver(recorder_);
  registerPortType(kPortType, [this](const PortRequest& request) {
    const ScriptedCall call{EntryPoint::StartSession, 0, {request.portNum, request.portType}};
    // Asks scripted() and not answer(), because no script must differ from a scripted 0: the first
    // opens a session under the table's next handle, the second refuses it.
    const std::optional<std::int32_t> r = scripted(call);
    PortOpening opening;
    if (r && *r <= 0) {
      opening.failure = *r;
      return opening;
    }
    opening.driver = std::make_unique<ScriptedDriver>(*this);
    opening.handle = r.value_or(0);  // 0: the next handle of the session table
    return opening;
  });
}

ScriptedPort::~ScriptedPort() {
  unregisterPortType(kPortType);  // ends the sessions still open
  // The hook must let go of the recorder before it is deleted, or the next entry-point call would
  // reach a dead object.
  setCallObserver(nullptr);
  delete recorder_;
  living = nullptr;
}

void ScriptedPort::push(EntryPoint entry, std::int32_t result) { pushed_[entry].push_back(result); }

void ScriptedPort::setDefault(EntryPoint entry, std::int32_t result) { defaults_[entry] = result; }

void ScriptedPort::onCall(EntryPoint entry,
                          std::function<std::int32_t(const ScriptedCall&)> answer) {
  answers_[entry] = std::move(answer);
}

// The live record, not a copy: later calls append to it and may move its elements, and clearCalls
// empties it.
const std::vector<ScriptedCall>& ScriptedPort::calls() const { return calls_; }

std::size_t ScriptedPort::count(EntryPoint entry) const {
  std::size_t n = 0;
  for (const ScriptedCall& c : calls_) n += c.entry == entry ? 1 : 0;
  return n;
}

void ScriptedPort::clearCalls() { calls_.clear(); }

std::size_t ScriptedPort::openSessions() const { return openSessionCount(kPortType); }

// A pushed answer is used up by one call: with 5 and 6 pushed and a default of 2, three calls get
// 5, 6 and 2.
std::optional<std::int32_t> ScriptedPort::scripted(const ScriptedCall& call) {
  if (auto it = pushed_.find(call.entry); it != pushed_.end() && !it->second.empty()) {
    const std::int32_t r = it->second.front();
    it->second.pop_front();
    return r;
  }
  // An empty function given to onCall counts as none, so the default applies again.
  if (const auto it = answers_.find(call.entry); it != answers_.end() && it->second) {
    return it->second(call);
  }
  if (const auto it = defaults_.find(call.entry); it != defaults_.end()) return it->second;
  return std::nullopt;
}

std::int32_t ScriptedPort::answer(const ScriptedCall& call, std::int32_t builtInDefault) {
  return scripted(call).value_or(builtInDefault);
}

void ScriptedPort::record(const ScriptedCall& call) { calls_.push_back(call); }

}  // namespace qtm614::tmex
