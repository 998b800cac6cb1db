// The library's messages reach the installed sink with their cause, and the default sink writes
// them under the program's name.

#include "platform/tmex/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/serial_path.h"
#include "platform/tmex/tmex_api.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::tmex {
namespace {

constexpr bool kWindowsBuild = QTM614_WINDOWS_BUILD;  // set by CMake

class TmexDiagnostics : public testing::LibraryTest {
 protected:
  void TearDown() override {
    // The sink goes first because a test's sink refers to that test's local variables, which are
    // gone by now. A message sent during LibraryTest::TearDown would otherwise reach them.
    setDiagnosticSink({});
    setDiagnosticProgramName(name_);
    LibraryTest::TearDown();
  }
  // Read while the fixture is being built, before a test can change the name, so TearDown can
  // restore it.
  const std::string name_ = diagnosticProgramName();
};

TEST_F(TmexDiagnostics, AnUnopenableSerialDeviceIsReportedOnceThroughTheSink) {
  struct Seen {
    std::string cause;
    std::string text;
  };
  std::vector<Seen> seen;
  setDiagnosticSink([&](const Diagnostic& d) {
    // Copies both texts, so the checks below do not depend on how long the diagnostic lives.
    seen.push_back({std::string(d.cause), std::string(d.text)});
  });
  bindPortPath(kDs2480bPortType, 1, "/nonexistent/ttyX");
  // Port 1 is bound to a path that does not exist. The failed start returns 0 and must leave
  // exactly one message.
  EXPECT_EQ(TMExtendedStartSession(1, kDs2480bPortType, nullptr), 0);
  // No port number above 255 names a serial device on either system.
  EXPECT_EQ(TMExtendedStartSession(300, kDs2480bPortType, nullptr), 0);
  ASSERT_EQ(seen.size(), 2U);
  // The system's reason follows the path: its wording is the system's own.
  const std::string opening = "cannot open /nonexistent/ttyX: ";
  EXPECT_EQ(seen[0].text.rfind(opening, 0), 0U) << seen[0].text;
  // Requires more than three characters after the opening, so an empty reason fails on either
  // system. The exact wording is compared only outside Windows.
  EXPECT_GT(seen[0].text.size(), opening.size() + 3) << seen[0].text;
  if (!kWindowsBuild) {
    EXPECT_EQ(seen[0].text, opening +
                                "no such device: is the adapter plugged in? `ls -l "
                                "/dev/serial/by-id/` lists the adapters plugged in (No such file "
                                "or directory)");
  }
  EXPECT_EQ(seen[0].cause, "ds2480b.open /nonexistent/ttyX");
  EXPECT_EQ(seen[1].text,
            std::string("port number 300 names no serial device (") + kSerialPortRanges + ")");
  // Different causes let a sink tell the two failures apart without reading their texts.
  EXPECT_NE(seen[0].cause, seen[1].cause);
}

TEST_F(TmexDiagnostics, TheDefaultSinkWritesUnderTheNameTheProgramGave) {
  struct Case {
    const char* name;
    const char* written;
  };
  // An empty program name drops the colon and blank as well as the name.
  for (const Case& c :
       {Case{"some-tool", "some-tool: something failed\n"}, Case{"", "something failed\n"}}) {
    setDiagnosticProgramName(c.name);
    ::testing::internal::CaptureStderr();
    reportDiagnostic("test.cause", "something failed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << c.name;
  }
}

TEST_F(TmexDiagnostics, AnEmptySinkBringsTheDefaultBack) {
  int seen = 0;
  setDiagnosticSink([&](const Diagnostic&) { ++seen; });
  setDiagnosticProgramName("tool");
  ::testing::internal::CaptureStderr();
  reportDiagnostic("test.cause", "first");
  setDiagnosticSink({});
  reportDiagnostic("test.cause", "second");
  // Only "second" may appear: an installed sink replaces the default instead of adding to it, so
  // "first" went to the counter alone.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tool: second\n");
  EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace qtm614::tmex
