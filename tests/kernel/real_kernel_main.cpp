// The tests under the real kernel, in one program with three roles:
//   real_kernel_test --boot NAME          on the host: boots the test kernel for boot NAME
//   (as process 1 inside the kernel)      its init: runs the suite NAME and powers off
//   real_kernel_test --gtest_filter=...   inside the kernel: the suites themselves

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/kernel/guest_init.h"
#include "tests/kernel/uml_boot.h"

int main(int argc, char** argv) {
  if (::getpid() == 1) qtm614::kernel_tests::runAsInit(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--boot") == 0) {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    return qtm614::kernel_tests::bootAndRunSuite(std::string(self, static_cast<std::size_t>(n)),
                                                 argv[2]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
