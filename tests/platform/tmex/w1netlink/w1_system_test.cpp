// The pure parts of the session start's checks: the kernel version and the connector table.

#include "platform/tmex/adapters/w1netlink/w1_system.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qtm614::w1netlink {
namespace {

TEST(W1System, KernelVersions) {
  struct Case {
    const char* release;
    std::optional<std::pair<int, int>> version;
    bool newEnough;
  };
  // A release from which no major and minor number can be read gives no version: "6" lacks the
  // minor number and "6.x" has none that is numeric. Such a kernel is let through, and the later
  // checks decide.
  const Case cases[] = {
      {"6.1.0-18-amd64", std::pair{6, 1}, true},
      {"3.16.0", std::pair{3, 16}, true},
      {"3.15.10-rt", std::pair{3, 15}, false},
      {"2.6.32", std::pair{2, 6}, false},
      {"4.9", std::pair{4, 9}, true},
      {"10.0.0", std::pair{10, 0}, true},
      {"", std::nullopt, true},
      {"linux", std::nullopt, true},
      {"6", std::nullopt, true},
      {"6.x", std::nullopt, true},
  };
  for (const Case& c : cases) {
    const auto v = kernelVersion(c.release);
    EXPECT_EQ(v, c.version) << c.release;
    // Pairs compare the major number first, so {6, 1} passes although 1 is less than 16, while {3,
    // 15} fails on the minor number.
    EXPECT_EQ(!v || *v >= kFirstKernel, c.newEnough) << c.release;
  }
}

TEST(W1System, TheConnectorTableMustListW1) {
  struct Case {
    const char* table;
    bool listed;
  };
  // Name and id must both match in full: w1 with 3:2 fails, and so does w1_gpio with 3:1. A last
  // line without a newline still counts.
  const Case cases[] = {
      {"Name            ID\ncn_proc         1:1\nw1              3:1\n", true},
      {"Name            ID\nw1              3:1", true},
      {"Name            ID\ncn_proc         1:1\n", false},
      {"", false},
      {"Name            ID\nw1              3:2\n", false},
      {"Name            ID\nw1_gpio         3:1\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(connectorTableListsW1(c.table), c.listed) << c.table;
}

TEST(W1System, ErrnoNames) {
  EXPECT_EQ(errnoName(EACCES), "EACCES");
  EXPECT_EQ(errnoName(EPERM), "EPERM");
  EXPECT_EQ(errnoName(ECONNREFUSED), "ECONNREFUSED");
  // EIO stands for the codes that errnoName has no name for, which come out as a number.
  EXPECT_EQ(errnoName(EIO), "errno " + std::to_string(EIO));
}

}  // namespace
}  // namespace qtm614::w1netlink
