// The two message panes and the cycle counter.

#include <limits>

#include "platform/gui/memo.h"
#include "window_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class PanesTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    makeWindows();
    // As after the first activation: both panes empty.
    w().meMsgs->clearLines();
    w().meMsgsConcise->clearLines();
  }
  // Returns the lines from top to bottom, so expected lists start with the newest line.
  static Lines linesOf(const qtm614::Memo* memo) {
    Lines lines;
    for (int i = 0; i < memo->lineCount(); ++i) lines.push_back(memo->line(i));
    return lines;
  }
};

TEST_F(PanesTest, ConciseLinesAreNumberedNewestOnTop) {
  w().PostConcise("Hello");
  w().PostConcise("World");
  w().PostConcise("");
  // The number is the event count after the new post has been added, and an empty text still gets
  // its numbered line.
  EXPECT_EQ(linesOf(w().meMsgsConcise), (Lines{"3: ", "2: World", "1: Hello"}));
  EXPECT_EQ(w().liEvents, 3);
  EXPECT_EQ(w().meMsgs->lineCount(), 0);
}

TEST_F(PanesTest, TheSelectorChoosesThePanes) {
  // Besides the four named selectors, two bare numbers are pinned down: 7 acts like both panes and
  // 4 like neither.
  const struct {
    std::uint8_t selector;
    Lines concise;
    Lines verbose;
  } cases[] = {
      {kP2Neit, {}, {}},           {kP2Conc, {"1: short"}, {}},
      {kP2Verb, {}, {"long"}},     {kP2Both, {"1: short"}, {"long"}},
      {7, {"1: short"}, {"long"}}, {4, {}, {}},
  };
  for (const auto& c : cases) {
    w().meMsgs->clearLines();
    w().meMsgsConcise->clearLines();
    // Resetting the counter makes each concise line start at "1: ". The check below also shows
    // that a post to the verbose pane alone is not counted.
    w().liEvents = 0;
    w().PostTwoStrings(c.selector, TudrTwoStrings{"short", "long"});
    EXPECT_EQ(linesOf(w().meMsgsConcise), c.concise) << int(c.selector);
    EXPECT_EQ(linesOf(w().meMsgs), c.verbose) << int(c.selector);
    EXPECT_EQ(w().liEvents, static_cast<std::int32_t>(c.concise.size())) << int(c.selector);
  }
}

TEST_F(PanesTest, TheCycleCounterCountsAndShows) {
  for (int i = 0; i < 3; ++i) w().IncCylesAndRedisplay();
  EXPECT_EQ(w().laCycles->caption(), "Cycles done:3");
  EXPECT_EQ(w().liCycles, 3);
}

TEST_F(PanesTest, CountersStopAtTheLargest32BitValue) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // One below the limit, so the first post reaches it and the second must stay there. Both lines
  // then carry the same number, where a plain signed increment would overflow.
  w().liEvents = kMax - 1;
  w().PostConcise("a");
  w().PostConcise("b");
  EXPECT_EQ(linesOf(w().meMsgsConcise), (Lines{"2147483647: b", "2147483647: a"}));
  EXPECT_EQ(w().liEvents, kMax);
  w().liCycles = kMax - 1;
  w().IncCylesAndRedisplay();
  w().IncCylesAndRedisplay();
  EXPECT_EQ(w().liCycles, kMax);
  EXPECT_EQ(w().laCycles->caption(), "Cycles done:2147483647");
}

}  // namespace
