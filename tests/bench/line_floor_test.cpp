#include "bench/ds2480b_cycle/line_floor.h"

#include <gtest/gtest.h>

namespace qtm614::bench {
namespace {

TEST(LineFloor, TheLargerDirectionAtTenBitsAByte) {
  struct Case {
    double sent;
    double received;
    unsigned baud;
    double floorMs;
  };
  const Case cases[] = {
      {0, 0, 9600, 0.0},
      {96, 0, 9600, 100.0},  // 96 bytes of 10 bits at 9600 baud
      {0, 96, 9600, 100.0},
      {96, 48, 9600, 100.0},  // the answers come while the commands still go out
      {48, 96, 9600, 100.0},
      {96, 96, 9600, 100.0},  // full duplex: not 200
      {50.5, 40, 9600, 50.5 * 10 / 9.6},
      {96, 0, 19200, 50.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lineFloorMs(c.sent, c.received, c.baud), c.floorMs, 1e-9)
        << c.sent << " sent, " << c.received << " received at " << c.baud;
  }
  EXPECT_DOUBLE_EQ(lineFloorMs(48, 24), lineFloorMs(48, 24, 9600)) << "9600 baud unless told";
}

}  // namespace
}  // namespace qtm614::bench
