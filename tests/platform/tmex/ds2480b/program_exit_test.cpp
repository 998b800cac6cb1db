// A program that exits normally with a session still open and its strong pull-up on: the library
// ends the pull-up and the session itself, so the adapter does not hold the bus at 5 V after the
// program has gone. The program is a child process here; the adapter is the emulator of this one.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/tmex/ds2480b/pty_rig.h"

namespace qtm614::ds2480b {
namespace {

TEST(ProgramExit, ANormalExitEndsTheStrongPullUpOfASessionLeftOpen) {
  PtyRig rig(1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::int32_t session = rig.openSession();
    if (session <= 0) ::_exit(2);
    if (TMOneWireLevel(session, tmex::kLevelOperationSet, tmex::kLevelStrongPullUp,
                       tmex::kPrimeNow) != tmex::kLevelStrongPullUp) {
      ::_exit(3);
    }
    std::exit(0);  // without ending the session, as a program that forgets it
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(rig.waitFor([&] { return rig.emulator().chipCounters().strongPullUps == 1; }));
  EXPECT_TRUE(rig.waitFor([&] { return !rig.emulator().pulseRunning(); }));
  EXPECT_EQ(rig.emulator().chipCounters().pulsesTerminated, 1u);
}

}  // namespace
}  // namespace qtm614::ds2480b
