#include "platform/tmex/session_table.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/tmex/diagnostics.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::tmex {
namespace {

struct Session {
  std::int16_t portType;
  std::int16_t portNum;
  std::unique_ptr<PortDriver> driver;
};

std::map<std::int32_t, Session>& sessions() {
  static std::map<std::int32_t, Session> table;
  return table;
}

std::int32_t nextHandle = kFirstSessionHandle;
bool handlesUsedUp = false;  // the largest handle has been given out

// Takes the session out of the table before its driver runs, so nothing can reach it meanwhile.
void endTaken(std::map<std::int32_t, Session>::iterator it) {
  std::unique_ptr<PortDriver> driver = std::move(it->second.driver);
  sessions().erase(it);
  driver->released();
}

// Armed after the first session of each port type has opened, so that it runs before the
// statics which that port type made at its first use (its simulated networks, for one) go.
void armExitCleanUp(std::int16_t portType) {
  static std::set<std::int16_t> armed;
  if (armed.insert(portType).second) std::atexit(&endSessionsAtExit);
}

template <typename Pred>
void endWhere(Pred pred) {
  std::vector<std::int32_t> handles;
  for (const auto& [handle, session] : sessions()) {
    if (pred(session)) handles.push_back(handle);
  }
  for (const std::int32_t h : handles) {
    if (const auto it = sessions().find(h); it != sessions().end()) endTaken(it);
  }
}

}  // namespace

std::int32_t startSession(std::int16_t portNum, std::int16_t portType, void* options) {
  const PortFactory factory = findPortType(portType);
  if (!factory) return kNoDriver;
  // Take the port over before opening it again, so a device file is closed before it is reopened.
  endWhere([&](const Session& s) { return s.portType == portType && s.portNum == portNum; });

  PortRequest request{portType, portNum, devicePathFor(portType, portNum), options};
  PortOpening opening = factory(request);
  if (!opening.driver) return opening.failure;

  std::int32_t handle = nextHandle;
  if (opening.handle > 0) {
    handle = opening.handle;
    if (const auto it = sessions().find(handle); it != sessions().end()) endTaken(it);
  } else if (handlesUsedUp) {
    opening.driver->released();
    return 0;
  }
  if (handle >= nextHandle) {
    if (handle == INT32_MAX) {
      handlesUsedUp = true;
    } else {
      nextHandle = handle + 1;
    }
  }
  PortDriver* driver = opening.driver.get();
  sessions().emplace(handle, Session{portType, portNum, std::move(opening.driver)});
  driver->opened(handle);
  armExitCleanUp(portType);
  return handle;
}

PortDriver* findSession(std::int32_t handle) {
  const auto it = sessions().find(handle);
  return it == sessions().end() ? nullptr : it->second.driver.get();
}

std::int16_t endSession(std::int32_t handle) {
  const auto it = sessions().find(handle);
  if (it == sessions().end()) return kInvalidSession;
  std::unique_ptr<PortDriver> driver = std::move(it->second.driver);
  sessions().erase(it);
  return driver->endSession();
}

void endSessionsOfPortType(std::int16_t portType) {
  endWhere([&](const Session& s) { return s.portType == portType; });
}

void endAllSessions() {
  endWhere([](const Session&) { return true; });
}

void endSessionsAtExit() {
  const DiagnosticsSilenced quiet;
  endAllSessions();
}

std::size_t openSessionCount(std::int16_t portType) {
  std::size_t n = 0;
  for (const auto& entry : sessions()) n += entry.second.portType == portType ? 1 : 0;
  return n;
}

}  // namespace qtm614::tmex
