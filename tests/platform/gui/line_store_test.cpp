/*
 * Checks the line storage at two levels: LineStore alone, then a Memo built from a form layout.
 * The store tests insert lines and read them back by index, covering positions past the end,
 * arbitrary bytes, text larger than a storage block and the resident memory that blocks cost. The
 * memo test swaps in a peer that writes down its notifications, so the index a memo reports can be
 * compared with the one it was given.
 */
#include "platform/gui/line_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "platform/gui/memo.h"

namespace gui_tests {
namespace {

std::vector<std::string> linesOf(const qtm614::LineStore& store) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < store.count(); ++i) lines.emplace_back(store.line(i));
  return lines;
}

TEST(LineStore, InsertsAtAnyIndexAndAppendsPastTheEnd) {
  qtm614::LineStore store;
  store.insert(0, "b");
  store.insert(0, "a");  // newest on top
  store.insert(2, "d");  // at the end
  store.insert(2, "c");  // in the middle
  // The store holds four lines here, so 99 is past the end and the line lands at index 4.
  store.insert(99, "e");
  EXPECT_EQ(linesOf(store), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(store.longestLength(), 1u);
  store.clear();
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.longestLength(), 0u);
  store.insert(0, "after clearing");
  EXPECT_EQ(linesOf(store), std::vector<std::string>{"after clearing"});
}

// This process's resident memory in KiB, where /proc tells it (Linux).
std::optional<long> residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // substr(6) drops "VmRSS:"; stol then skips the blanks before the number and stops at the
    // unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// A store's text blocks (1 MiB each) are taken without being filled, so that only the part its
// lines use becomes resident, not the whole block from its first line on.
TEST(LineStore, BlocksBecomeResidentOnlyAsTheirLinesFillThem) {
  const std::optional<long> before = residentKiB();
  if (!before) GTEST_SKIP() << "no /proc/self/status here: resident memory is not measured";
  constexpr long kStores = 64;
  std::vector<qtm614::LineStore> stores(kStores);
  for (qtm614::LineStore& store : stores) store.insert(0, "one short line");
  const std::optional<long> after = residentKiB();
  ASSERT_TRUE(after);
  // Filled blocks would add 64 * 1024 = 65536 KiB. The limit is a quarter of that, 16384 KiB,
  // which leaves room for whatever else the process allocates meanwhile.
  EXPECT_LT(*after - *before, kStores * 1024 / 4)
      << "KiB made resident by " << kStores << " stores of one short line each";
  EXPECT_EQ(stores.back().line(0), "one short line");
}

TEST(LineStore, KeepsEveryByteAndLinesLongerThanABlock) {
  qtm614::LineStore store;
  // The NUL is appended as a string of its own. A store that treated text as C strings would cut
  // the line there and lose "end" and the trailing blanks.
  const std::string eightBit = std::string("\xB0\xFF\r \t", 5) + std::string(1, '\0') + "end  ";
  const std::string huge(3u << 20, 'x');  // larger than one storage block
  store.insert(0, eightBit);
  store.insert(0, "");
  store.insert(0, huge);
  store.insert(0, "short");
  ASSERT_EQ(store.count(), 4u);
  EXPECT_EQ(store.line(3), eightBit) << "8-bit text, blanks and control bytes kept as they are";
  EXPECT_EQ(store.line(2), "");
  EXPECT_EQ(store.line(1), huge);
  EXPECT_EQ(store.line(0), "short");
  EXPECT_EQ(store.longestLength(), huge.size());
}

TEST(LineStore, ManyLinesStayIntactAcrossBlocks) {
  qtm614::LineStore store;
  constexpr int kLines = 40000;  // about 2.5 blocks of 64-byte lines
  for (int i = 0; i < kLines; ++i) store.insert(0, std::to_string(i) + std::string(60, '.'));
  ASSERT_EQ(store.count(), static_cast<std::size_t>(kLines));
  for (int i : {0, 1, 16383, 16384, 20000, kLines - 1}) {
    // Inserting at the top reverses the numbers: index 0 holds 39999, index 16384 holds 23615 and
    // index 39999 holds 0.
    EXPECT_EQ(store.line(static_cast<std::size_t>(i)),
              std::to_string(kLines - 1 - i) + std::string(60, '.'))
        << i;
  }
}

constexpr qtm614::LayoutRow kMemoRows[] = {
    {.name = "meTest", .kind = qtm614::ControlKind::Memo, .text = "first\nsecond"},
    {.name = "meEmpty", .kind = qtm614::ControlKind::Memo, .text = ""},
};
constexpr qtm614::FormLayout kMemoLayout{
    .name = "MemoForm", .caption = "memo", .bounds = {0, 0, 200, 200}, .rows = kMemoRows};

// Records what a memo told its peer.
class RecordingPeer : public qtm614::ControlPeer {
 public:
  explicit RecordingPeer(std::vector<std::string>& log) : log_(log) {}
  void refresh(qtm614::Property) override {}
  void lineInserted(int index) override { log_.push_back("insert " + std::to_string(index)); }
  void linesCleared() override { log_.push_back("clear"); }

 private:
  // A reference, because the memo owns the peer while the test reads the log.
  std::vector<std::string>& log_;
};

class MemoTest : public GuiFixture {};

TEST_F(MemoTest, LayoutTextGivesTheInitialLinesAndThePeerHearsOfEveryChange) {
  TestForm form(kMemoLayout);
  ASSERT_TRUE(form.build({}).empty());
  auto& memo = form.control<qtm614::Memo>("meTest");
  EXPECT_EQ(memo.lineCount(), 2);
  EXPECT_EQ(memo.line(0), "first");
  EXPECT_EQ(memo.line(1), "second");
  EXPECT_EQ(memo.line(2), "") << "no such line";
  EXPECT_EQ(memo.line(-1), "");
  EXPECT_EQ(form.control<qtm614::Memo>("meEmpty").lineCount(), 0) << "an empty memo has no lines";

  std::vector<std::string> log;
  // Attached after build, so the two lines from the layout are not in the log.
  memo.attachPeer(std::make_unique<RecordingPeer>(log));
  memo.insertLine(0, "top");
  memo.insertLine(50, "bottom");
  memo.clearLines();
  // The peer is told where the line landed: index 50 on a memo of three lines becomes 3.
  EXPECT_EQ(log, (std::vector<std::string>{"insert 0", "insert 3", "clear"}));
  EXPECT_EQ(memo.lineCount(), 0);
}

}  // namespace
}  // namespace gui_tests
