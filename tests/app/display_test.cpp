// Readings as lines at the top of the readings window.

#include "platform/gui/memo.h"
#include "window_fixture.h"

namespace {

class DisplayTest : public WindowFixture {};

TEST_F(DisplayTest, ReadingsGoOnTopAndTheNoReadingValueAddsNothing) {
  makeWindows();
  const qtm614::Memo& memo = *readings().meReadings;
  w().DisplayTtureReading(27315);
  w().DisplayTtureReading(2147483647);
  EXPECT_EQ(memo.lineCount(), 1);
  w().DisplayTtureReading(29821);
  ASSERT_EQ(memo.lineCount(), 2);
  EXPECT_EQ(memo.line(0),
            "    25.06 degrees C: ~" + std::string(18, '*') + std::string(23, ' ') + "~");
  EXPECT_EQ(memo.line(1), "     0.00 degrees C: ~" + std::string(41, ' ') + "~");
  w().DisplayTtureReading(2147483647);
  EXPECT_EQ(memo.lineCount(), 2);
}

}  // namespace
