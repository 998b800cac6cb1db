#pragma once
// The session table: handles of open sessions and the port driver behind each.
//
// Handles are positive, start at 10001 and are never reused within a run, so that they can never
// be taken for a failure code such as 0 or 2. A new session on a port (type and number) that has
// one already takes the port over: the older session is ended first. The program's normal exit
// ends the sessions still open.

#include <cstdint>

#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

inline constexpr std::int32_t kFirstSessionHandle = 10001;

// > 0 the new handle; 0 port not available; -201 no driver for the port type.
std::int32_t startSession(std::int16_t portNum, std::int16_t portType, void* options);
// The driver of an open session, or nullptr.
PortDriver* findSession(std::int32_t handle);
// Ends the session (the driver's endSession, then the driver goes); -200 for an unknown handle.
std::int16_t endSession(std::int32_t handle);
void endSessionsOfPortType(std::int16_t portType);
void endAllSessions();
// What the library does itself when the program exits normally (the end of main, or exit): every
// session still open ends as a takeover ends it, a strong pull-up back to normal first, without
// the entry points (no hook sees it) and without messages. Registered with atexit once a session
// of a port type has opened; the program entry also calls it when its message loop has ended.
void endSessionsAtExit();
std::size_t openSessionCount(std::int16_t portType);

}  // namespace qtm614::tmex
