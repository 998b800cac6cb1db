#pragma once
// Boots the test kernel (User-Mode Linux) with the host's root read-only as its root and this
// program as its init, which runs one suite of tests inside and writes the outcome to a folder
// that the kernel mounts writable from the host.

#include <string>

namespace qtm614::kernel_tests {

inline constexpr int kSkipped = 77;  // CTest's SKIP_RETURN_CODE

// Boots the kernel for boot `name` and prints what the suite printed inside. The exit status:
// the suite's, 1 when the kernel could not run it, kSkipped when the machine has no test kernel
// or cannot run User-Mode Linux at all (its init never starts) and CI is not "true".
int bootAndRunSuite(const std::string& program, const std::string& name);

}  // namespace qtm614::kernel_tests
