#pragma once
// For tests: the library back to its starting state. Every session is ended (handles keep
// counting up, so old ones stay invalid), the simulated networks are rebuilt as at program start,
// run-time port registrations other than a living ScriptedPort's are dropped and path bindings
// are removed.

namespace qtm614::tmex {

void resetLibraryForTests();

}  // namespace qtm614::tmex
