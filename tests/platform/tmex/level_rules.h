#pragma once
// The argument rules of TMOneWireLevel, which hold whatever the port type: the cases, and a check
// that sends them through the entry point on one session and looks at what the driver behind it
// was asked. Each port type's own answers to the calls that reach it are its tests' business.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"

namespace qtm614::tmex::testing {

// One call as the driver behind a session received it, and what it answered.
struct DriverLevelCall {
  std::int16_t operation;
  std::int16_t level;
  std::int16_t prime;
  std::int16_t answer;
};

// The driver's calls since the last time this was asked.
using DriverLevelCalls = std::function<std::vector<DriverLevelCall>()>;

struct LevelCase {
  std::int16_t operation;
  std::int16_t level;
  std::int16_t prime;
  bool reachesDriver;  // else the entry point answers `refusal` itself
  std::int16_t refusal;
};

inline constexpr LevelCase kLevelCases[] = {
    // A read ignores level and prime: the driver is asked for a read alone.
    {1, 0, 0, true, 0},
    {1, 3, 0, true, 0},
    {1, 3, 2, true, 0},
    {1, 7, 9, true, 0},
    {1, -1, -4, true, 0},
    // Sets of level 0-2 with prime 0-2 reach the driver as they are.
    {0, 0, 0, true, 0},
    {0, 1, 0, true, 0},
    {0, 1, 1, true, 0},
    {0, 1, 2, true, 0},
    {0, 2, 0, true, 0},
    {0, 0, 2, true, 0},
    {0, 2, 1, true, 0},
    // 12 V can destroy 5 V chips: the program pulse reaches no adapter.
    {0, 3, 0, false, kNotSupported},
    {0, 3, 1, false, kNotSupported},
    {0, 3, 2, false, kNotSupported},
    // Out of range.
    {0, 4, 0, false, kBadArgument},
    {0, -1, 0, false, kBadArgument},
    {0, 1, 3, false, kBadArgument},
    {0, 1, -1, false, kBadArgument},
    {0, 3, 3, false, kBadArgument},
    {2, 0, 0, false, kBadArgument},
    {-1, 3, 0, false, kBadArgument},
};

inline std::string describe(std::int16_t operation, std::int16_t level, std::int16_t prime) {
  return "TMOneWireLevel(" + std::to_string(operation) + ", " + std::to_string(level) + ", " +
         std::to_string(prime) + ")";
}

// The cases of kLevelCases on session, then every operation, level and prime from one below to
// one above their ranges: no driver call may carry level 3 or an argument out of range. Leaves
// the line at its normal level.
inline void expectLevelRules(std::int32_t session, const DriverLevelCalls& driverCalls,
                             const std::string& portType) {
  driverCalls();
  for (const LevelCase& c : kLevelCases) {
    const std::string what = portType + ": " + describe(c.operation, c.level, c.prime);
    const std::int16_t answer = TMOneWireLevel(session, c.operation, c.level, c.prime);
    const std::vector<DriverLevelCall> seen = driverCalls();
    if (!c.reachesDriver) {
      EXPECT_EQ(answer, c.refusal) << what;
      EXPECT_TRUE(seen.empty()) << what << " reached the driver";
      continue;
    }
    ASSERT_EQ(seen.size(), 1U) << what;
    const bool read = c.operation == kLevelOperationRead;
    EXPECT_EQ(seen[0].operation, c.operation) << what;
    EXPECT_EQ(seen[0].level, read ? kLevelNormal : c.level) << what;
    EXPECT_EQ(seen[0].prime, read ? kPrimeNow : c.prime) << what;
    EXPECT_EQ(answer, seen[0].answer) << what << ": the driver's answer passes through";
  }
  for (std::int16_t operation = -1; operation <= 2; ++operation) {
    for (std::int16_t level = -1; level <= 4; ++level) {
      for (std::int16_t prime = -1; prime <= 3; ++prime) {
        TMOneWireLevel(session, operation, level, prime);
        for (const DriverLevelCall& d : driverCalls()) {
          const std::string what = portType + ": " + describe(operation, level, prime) +
                                   " reached the driver as " +
                                   describe(d.operation, d.level, d.prime);
          EXPECT_NE(d.level, kLevelProgramPulse) << what;
          EXPECT_TRUE(d.operation == kLevelOperationSet || d.operation == kLevelOperationRead)
              << what;
          EXPECT_TRUE(d.level >= kLevelNormal && d.level <= kLevelBreak) << what;
          EXPECT_TRUE(d.prime >= kPrimeNow && d.prime <= kPrimeAfterNextByte) << what;
        }
      }
    }
  }
  TMOneWireLevel(session, kLevelOperationSet, kLevelNormal, kPrimeNow);
  driverCalls();
}

}  // namespace qtm614::tmex::testing
