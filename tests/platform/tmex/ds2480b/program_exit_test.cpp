// A program that exits normally with a session still open and its strong pull-up on: the library
// ends the pull-up and the session itself, so the adapter does not hold the bus at 5 V after the
// program has gone. The program is one of its own (program_exit_child.cpp), started with
// posix_spawn: a forked copy of this process, whose emulator thread may hold a lock at the fork,
// could hang in it. The adapter is the emulator of this one.

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "tests/platform/tmex/ds2480b/pty_rig.h"

namespace qtm614::ds2480b {
namespace {

TEST(ProgramExit, ANormalExitEndsTheStrongPullUpOfASessionLeftOpen) {
  PtyRig rig(1);
  std::string program = QTM614_PROGRAM_EXIT_CHILD;
  std::string path = rig.linkPath();
  char* const argv[] = {program.data(), path.data(), nullptr};
  char* const envp[] = {nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp), 0) << program;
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
