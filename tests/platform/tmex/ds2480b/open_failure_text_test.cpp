// Why a serial device could not be opened, as the person reads it: the common causes say what to
// do, the system's text follows; any other cause is the system's text alone.

#include "platform/tmex/adapters/ds2480b/open_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qtm614::ds2480b {
namespace {

TEST(OpenFailureText, CommonCausesSayWhatToDoBeforeTheSystemsText) {
  // A path that does not exist: stat cannot tell whose device it would be.
  const std::string path = "/nonexistent/ttyUSB0";
  struct Case {
    int error;
    std::string advice;  // empty: the system's text alone
  };
  const std::string plugged =
      "no such device: is the adapter plugged in? `ls -l /dev/serial/by-id/` lists the adapters "
      "plugged in";
  const Case cases[] = {
      {ENOENT, plugged},
      {ENODEV, plugged},
      {ENXIO, plugged},
      {EACCES, "permission denied: `ls -l " + path + "` shows who may use it"},
      {EBUSY, "another program is using the device"},
      {EIO, ""},
  };
  for (const Case& c : cases) {
    const std::string reason = std::strerror(c.error);
    const std::string expected =
        "cannot open " + path + ": " + (c.advice.empty() ? reason : c.advice + " (" + reason + ")");
    EXPECT_EQ(openFailureText(path, c.error, reason), expected) << c.error;
  }
}

}  // namespace
}  // namespace qtm614::ds2480b
