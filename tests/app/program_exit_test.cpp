// The program's normal exit ends every session that closing left open: FormClose ends only the
// start-up's valid session, so after a failed start-up and a successful "< < < Try these
// settings" a close during a reading's conversion wait leaves the try's session open with the
// strong pull-up on. The library ends it when the program exits, the pull-up back to normal
// first, without an entry point and without a word.

#include <gtest/gtest.h>

#include <string>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "platform/tmex/testing/call_observer.h"
#include "platform/tmex/tmex_api.h"
#include "reading_support.h"

namespace reading_tests {
namespace {

namespace tmex = qtm614::tmex;

class CallCounter : public tmex::CallObserver {
 public:
  CallCounter() { tmex::setCallObserver(this); }
  ~CallCounter() override { tmex::setCallObserver(nullptr); }
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  void called(tmex::EntryPoint, std::int32_t, const std::vector<std::int32_t>&) override {
    ++count;
  }
  int count = 0;
};

class ProgramExit : public ReadingFixture {};

TEST_F(ProgramExit, EndsTheSessionsClosingLeftOpenWithThePullUpBackToNormal) {
  Settings s;
  s.port = "9";  // shorted: the start-up's set-up fails
  startUp(s);
  ASSERT_FALSE(w().boSessionValid);
  ASSERT_TRUE(ui.type(*w().ePortNum, "1"));
  w().buTryGetGoingClick();
  ASSERT_TRUE(w().boStartParamsOkay);
  const std::int32_t session = w().liSessHdl;
  // The close arrives inside the conversion wait, after Convert T and the pull-up.
  clock->afterMs(400, [this] { ui.postCloseBox(w()); });
  w().buTakeTtureClick();
  ASSERT_TRUE(w().isClosed());
  const tmex::devices::SimulatedBus& bus = tmex::simulated::simulatedNetwork(1)->bus;
  EXPECT_TRUE(bus.strongPullUpOn());
  EXPECT_EQ(TMOneWireLevel(session, tmex::kLevelOperationRead, 0, 0), tmex::kLevelStrongPullUp);
  EXPECT_EQ(tmex::openSessionCount(0), 1u);
  const std::size_t boxes = ui.boxes().size();

  CallCounter calls;
  ::testing::internal::CaptureStderr();
  tmex::endSessionsAtExit();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(calls.count, 0);
  EXPECT_EQ(ui.boxes().size(), boxes);
  EXPECT_FALSE(bus.strongPullUpOn());
  EXPECT_EQ(tmex::openSessionCount(0), 0u);
  EXPECT_EQ(TMOneWireLevel(session, tmex::kLevelOperationRead, 0, 0), tmex::kInvalidSession);
}

}  // namespace
}  // namespace reading_tests
