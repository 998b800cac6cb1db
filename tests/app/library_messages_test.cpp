// The driver library's reasons reach the person who started the program from a menu: a box titled
// "QTM614" for each cause, once per run however often the session start is tried, opened after
// the library's call has returned and before the program's own box about the failure; the line
// stays on standard error at every try. The common causes say what to do.

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/call_observer.h"
#include "platform/tmex/testing/w1_kernel_model.h"
#include "reading_support.h"
#include "tests/support/child_process.h"

namespace reading_tests {
namespace {

namespace tmex = qtm614::tmex;

constexpr char kProgramBox[] = "Encountered Error code: 0\r Attempt to set up session failed.";

// Counts the session starts that have returned their answer.
class StartsAnswered : public tmex::CallObserver {
 public:
  StartsAnswered() { tmex::setCallObserver(this); }
  ~StartsAnswered() override { tmex::setCallObserver(nullptr); }
  StartsAnswered(const StartsAnswered&) = delete;
  StartsAnswered& operator=(const StartsAnswered&) = delete;
  void called(tmex::EntryPoint entry, std::int32_t, const std::vector<std::int32_t>&) override {
    if (entry == tmex::EntryPoint::StartSession) ++count;
  }
  int count = 0;
};

class LibraryMessages : public ReadingFixture {
 protected:
  // The start-up and two presses of "< < < Try these settings", all failing. Each box as
  // "<session starts answered when it opened>|<title>|<text>", the program's own failure box as
  // "<n>|<title>|program"; then the lines written to standard error.
  std::string startUpAndTryTwice(const Settings& s) {
    writeSettingsLines(qtm614::testing::settingsLines(s));
    return startUpAndTryTwice();
  }
  // The same with the settings file written already.
  std::string startUpAndTryTwice() {
    StartsAnswered starts;
    std::string seen;
    ui.onBoxOpen([&](const qtm614::HeadlessBackend::Box& box) {
      const bool program = box.text.rfind(kProgramBox, 0) == 0;
      seen += std::to_string(starts.count) + "|" + box.title + "|" +
              (program ? std::string("program") : box.text) + "\n";
    });
    ::testing::internal::CaptureStderr();
    makeWindows();
    showWindows();
    w().buTryGetGoingClick();
    w().buTryGetGoingClick();
    seen += ::testing::internal::GetCapturedStderr();
    ui.onBoxOpen({});
    return seen;
  }

  // What startUpAndTryTwice returns when the library's message is text.
  static std::string expectedFor(const std::string& text) {
    return "1|QTM614|" + text + "\n" + "1|QTM614|program\n" + "2|QTM614|program\n" +
           "3|QTM614|program\n" + "qtm614: " + text + "\n" + "qtm614: " + text + "\n" +
           "qtm614: " + text + "\n";
  }

  // Settings for port type 5 with its port 1 bound to path.
  static Settings serialDeviceAt(const std::string& path) {
    tmex::bindPortPath(tmex::kDs2480bPortType, 1, path);
    Settings s;
    s.adapterType = std::to_string(tmex::kDs2480bPortType);
    s.port = "1";
    return s;
  }
};

TEST_F(LibraryMessages, AMissingSerialDeviceIsShownOnceAskingWhetherTheAdapterIsPluggedIn) {
  const std::string path = folder() + "ttyUSB0";
  EXPECT_EQ(startUpAndTryTwice(serialDeviceAt(path)),
            expectedFor("cannot open " + path +
                        ": no such device: is the adapter plugged in? `ls -l /dev/serial/by-id/` "
                        "lists the adapters plugged in (No such file or directory)"));
}

TEST_F(LibraryMessages, AMissingW1InterfaceIsShownOnce) {
  qtm614::w1netlink::W1KernelModel kernel;
  kernel.connectors = {"Name            ID\ncn_proc         1:1\n", 0};
  Settings s;
  s.adapterType = std::to_string(tmex::kW1NetlinkPortType);
  const std::string seen = startUpAndTryTwice(s);
  const std::string firstLine = seen.substr(0, seen.find('\n'));
  const std::string text = firstLine.substr(std::string("1|QTM614|").size());
  EXPECT_NE(text.find("no w1 netlink interface"), std::string::npos) << text;
  EXPECT_EQ(seen, expectedFor(text));
}

// The tests run as root, who may open any device: the user here is nobody, without the group
// of a device that only its group may use (dialout on Debian).
TEST_F(LibraryMessages, ADeviceOfAGroupTheUserIsNotInIsShownOnceNamingTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as uid 65534 on a device of root's";
  const struct group* dialout = ::getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "this system has no group dialout";
  const std::string path = folder() + "ttyS0";
  std::ofstream(path).put('\0');
  ASSERT_EQ(::chown(path.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
  // Nobody reads the settings file and reaches the device through the folder (and never saves:
  // the window is not closed).
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  writeSettingsLines(qtm614::testing::settingsLines(serialDeviceAt(path)));
  const qtm614::testing::ChildResult child = qtm614::testing::runInChild([&](const auto& report) {
    report(startUpAndTryTwice());
    return 0;
  });
  ASSERT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.output,
            expectedFor("cannot open " + path +
                        ": permission denied: only members of the group dialout may use it, and "
                        "this user is not one; `sudo adduser $USER dialout` makes you one, from "
                        "your next login on (Permission denied)"));
}

}  // namespace
}  // namespace reading_tests
