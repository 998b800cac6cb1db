#pragma once
// This program as the test kernel's init (process 1): mounts what the tests need, runs the suite
// as a child with its output in the results folder, writes the child's exit status beside it and
// powers the kernel off, which ends User-Mode Linux with status 0. An init that just returned
// would make the kernel panic.

namespace qtm614::kernel_tests {

// What init writes to the kernel's console first, so that the host tells a kernel that never
// reached its init (a machine that cannot run User-Mode Linux) from an init that failed.
inline constexpr const char* kInitRunning = "qtm614 test init running";

// The guest's writable scratch folder (HOME and TMPDIR of the suites).
inline constexpr const char* kGuestScratch = "/dev/shm";

// argv: program --guest SUITE RESULTS_FOLDER
[[noreturn]] void runAsInit(int argc, char** argv);

}  // namespace qtm614::kernel_tests
