// The five settings boxes: what a typed text leaves in the box and in its working value.

#include "window_fixture.h"

namespace {

class EditsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    makeWindows();
  }
};

// One typed text with the box and the working value it must leave. The value is 32 bits wide so
// that the same table type serves both the unsigned and the signed 16-bit fields.
struct NumberCase {
  const char* typed;
  const char* boxAfter;
  std::int32_t valueAfter;
};

TEST_F(EditsTest, ConversionWaitIsAtLeast800) {
  // The low 16 bits are taken first and the minimum is applied to them: 65536 becomes 0 and so
  // 800, -1 becomes 65535 and stays, and 70000 becomes 70000 - 65536 = 4464. Text that is no
  // 32-bit number, such as 4294967296, changes nothing; "$" marks hexadecimal, so $640 is 1600.
  const NumberCase cases[] = {
      {"799", "800", 800},
      {"800", "800", 800},
      {"65535", "65535", 65535},
      {"65536", "800", 800},
      {"-1", "-1", 65535},
      {"70000", "70000", 4464},
      {"", "", 1000},
      {"abc", "abc", 1000},
      {"12x", "12x", 1000},
      {"4294967296", "4294967296", 1000},
      {"$640", "$640", 1600},
      {" 1200", " 1200", 1200},
      {"-2147483648", "800", 800},
  };
  for (const auto& c : cases) {
    // Starting from 1000 makes a rejected text visible: the working value is then still 1000.
    w().eWaitBetweenHalvesOfTtureRead->setText("1000");
    w().eWaitBetweenHalvesOfTtureRead->setText(c.typed);
    EXPECT_EQ(w().eWaitBetweenHalvesOfTtureRead->text(), c.boxAfter) << c.typed;
    EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, c.valueAfter) << c.typed;
  }
}

TEST_F(EditsTest, TypingIntoTheWaitBoxMeetsEveryPartialNumber) {
  qtm614::EditBox* box = w().eWaitBetweenHalvesOfTtureRead;
  ASSERT_TRUE(ui.type(*box, ""));
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, 1000) << "empty text leaves the value";
  // "1" becomes "800" at once; the following keys land behind it.
  for (const char key : std::string("1600")) ui.type(*box, box->text() + key);
  EXPECT_EQ(box->text(), "800600");
  // After "800" the box passes through "8006", "80060" and "800600". Their low 16 bits are 8006,
  // 14524 and 14168, each at least 800, so the box is not rewritten again.
  EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, 800600 % 65536);
}

TEST_F(EditsTest, SecondsBetweenReadingsAreAtLeastOne) {
  // The same rule with a minimum of 1: 65536 has low bits of 0 and is replaced by "1", while -1
  // gives 65535 and passes. The 9 set before each case is what a rejected text leaves behind.
  const NumberCase cases[] = {
      {"0", "1", 1},     {"65536", "1", 1},         {"5", "5", 5}, {"-1", "-1", 65535}, {"", "", 9},
      {"ten", "ten", 9}, {"65535", "65535", 65535},
  };
  for (const auto& c : cases) {
    w().eSecsBtwReads->setText("9");
    w().eSecsBtwReads->setText(c.typed);
    EXPECT_EQ(w().eSecsBtwReads->text(), c.boxAfter) << c.typed;
    EXPECT_EQ(w().wSecsBtwReads, c.valueAfter) << c.typed;
  }
}

TEST_F(EditsTest, PortAndAdapterTakeTheLow16BitsSigned) {
  // There is no minimum here, and the low 16 bits are read as signed: 40000 - 65536 = -25536. The
  // box text is not rewritten for any of these inputs.
  const NumberCase cases[] = {
      {"40000", "40000", -25536},   {"-1", "-1", -1},  {"65536", "65536", 0},
      {"$10", "$10", 16},           {"abc", "abc", 3}, {"", "", 3},
      {"-32768", "-32768", -32768}, {"+7", "+7", 7},
  };
  for (qtm614::EditBox* box : {w().ePortNum, w().eAdapterType}) {
    // This refers to the window's own member, so reading it after setText sees the new value.
    const std::int16_t& field = box == w().ePortNum ? w().siPortNum : w().siAdapterType;
    for (const auto& c : cases) {
      box->setText("3");
      box->setText(c.typed);
      EXPECT_EQ(box->text(), c.boxAfter) << c.typed;
      EXPECT_EQ(field, c.valueAfter) << box->name() << " " << c.typed;
    }
  }
}

TEST_F(EditsTest, ChipIdLosesItsDotsAndIsCheckedForSixteenHexDigits) {
  const struct {
    const char* typed;
    const char* stored;
    bool good;
  } cases[] = {
      {"1111.2222.3333.4444", "1111222233334444", true},
      {"B1017A3C12646128", "B1017A3C12646128", true},
      {"b1017a3c12646128", "b1017a3c12646128", true},
      {"B1.01.7A.3C.12.64.61.28", "B1017A3C126461", false},  // cut to 20 before the dots go
      {"123456789012345", "123456789012345", false},
      {"12345678901234567", "12345678901234567", false},
      {"123456789012345G", "123456789012345G", false},
      {"....1234567890123456", "1234567890123456", true},
      {".....1234567890123456", "123456789012345", false},
      {"12345678 1234567", "12345678 1234567", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    // "reset" is not a good chip ID, so the flag is false before each case and a true can come
    // only from the typed text. It also makes the empty text a real change.
    w().eChipID0->setText("reset");
    w().eChipID0->setText(c.typed);
    EXPECT_EQ(w().sChipID[0].str(), c.stored) << c.typed;
    EXPECT_EQ(w().boGoodChipID0, c.good) << c.typed;
    EXPECT_EQ(w().eChipID0->text(), c.typed) << "the box keeps what was typed";
  }
}

TEST_F(EditsTest, PortOrAdapterEditStopsRepetitionByTheToggleCaption) {
  for (qtm614::EditBox* box : {w().eAdapterType, w().ePortNum}) {
    // The running state is built by hand, without the toggle's click handler, so the checks below
    // see just what the edit does.
    w().SwitchOptionsForReading(1);
    w().boReadingRepeatedly = true;
    w().buReadRepeatedlyToggle->setCaption(kBuLableReadRepeatedlyTurnOff);
    w().buTakeTture->setEnabled(false);
    w().tiReadRepeatedly->setInterval(5000);
    w().tiReadRepeatedly->setEnabled(true);
    box->setText("1");
    EXPECT_FALSE(w().boReadingRepeatedly);
    EXPECT_EQ(w().buReadRepeatedlyToggle->caption(), kBuLableReadRepeatedlyTurnOn);
    EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
    EXPECT_FALSE(w().buTakeTture->isEnabled());
    EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
    box->setText("99");
  }
  // The caption decides, not the flag.
  w().boReadingRepeatedly = true;
  // The caption still offers to turn repetition on, left so by the loop, so this edit skips the
  // stopping step and the flag stays true.
  w().ePortNum->setText("2");
  EXPECT_TRUE(w().boReadingRepeatedly);
}

TEST_F(EditsTest, ChipAndTimingEditsLeaveButtonsAndRunningTimerAlone) {
  w().SwitchOptionsForReading(1);
  w().tiReadRepeatedly->setInterval(5000);
  w().tiReadRepeatedly->setEnabled(true);
  w().eSecsBtwReads->setText("3");
  w().eChipID0->setText("B1017A3C12646128");
  w().eWaitBetweenHalvesOfTtureRead->setText("2000");
  EXPECT_EQ(w().wSecsBtwReads, 3);
  // The new 3 seconds reach the working value but not the timer already running, which keeps its
  // 5000 ms.
  EXPECT_EQ(w().tiReadRepeatedly->interval(), 5000);
  EXPECT_TRUE(w().tiReadRepeatedly->isEnabled());
  EXPECT_TRUE(w().buTakeTture->isEnabled());
  EXPECT_TRUE(w().buReadRepeatedlyToggle->isEnabled());
}

TEST_F(EditsTest, SwitchOptionsForReadingEnablesOnlyForOne) {
  const struct {
    std::uint8_t value;
    bool enabled;
  } cases[] = {{1, true}, {0, false}, {2, false}, {255, false}};
  for (const auto& c : cases) {
    // Each case starts from the opposite state, so a call that did nothing would fail.
    w().SwitchOptionsForReading(c.enabled ? 0 : 1);
    w().SwitchOptionsForReading(c.value);
    EXPECT_EQ(w().buTakeTture->isEnabled(), c.enabled) << int(c.value);
    EXPECT_EQ(w().buReadRepeatedlyToggle->isEnabled(), c.enabled) << int(c.value);
    EXPECT_TRUE(w().buTryGetGoing->isEnabled());
  }
}

}  // namespace
