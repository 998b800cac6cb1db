#pragma once
// For tests: the library back to its starting state. Every session is ended (handles keep
// counting up, so old ones stay invalid), the simulated networks are rebuilt as at program start
// and path bindings are removed. Run-time port registrations (a ScriptedPort's, for one) stay.

namespace qtm614::tmex {

void resetLibraryForTests();

}  // namespace qtm614::tmex
