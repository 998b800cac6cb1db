// The program of the exit test: opens a session on port type 5 at the device path it is given,
// switches the strong pull-up on and exits normally without ending the session, as a program that
// forgets to. Exit status: 0 done, 2 the session did not start, 3 the pull-up was refused, 64 no
// path given.

#include <cstdlib>

#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"

int main(int argc, char** argv) {
  namespace tmex = qtm614::tmex;
  if (argc != 2) return 64;
  tmex::bindPortPath(tmex::kDs2480bPortType, 1, argv[1]);
  const std::int32_t session = TMExtendedStartSession(1, tmex::kDs2480bPortType, nullptr);
  if (session <= 0 || TMSetup(session) != tmex::kSetupReady) return 2;
  if (TMOneWireLevel(session, tmex::kLevelOperationSet, tmex::kLevelStrongPullUp,
                     tmex::kPrimeNow) != tmex::kLevelStrongPullUp) {
    return 3;
  }
  std::exit(0);
}
