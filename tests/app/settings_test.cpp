// The settings file: loaded into the boxes at creation, written back from them at closing.

#include "platform/inifile/ini_file.h"
#include "tests/support/file_contents.h"
#include "window_fixture.h"

namespace {

// Checks the round trip between the settings file, the window's boxes and the numbers held behind
// them. A test usually writes a file, makes the windows, looks at or changes the boxes, closes the
// main window and compares the saved bytes. Loading happens in makeWindows() and saving in
// closeMainWindow(), so a file must be written before the first and read back after the second.
// Tests that go through several files destroy the windows between rounds, so that each round loads
// afresh.
class SettingsTest : public WindowFixture {
 protected:
  // Makes the windows from the current file and closes them again, as a run of the program does.
  void runAndClose() {
    makeWindows();
    ASSERT_TRUE(closeMainWindow());
    destroyWindows();
  }
};

std::vector<std::string> defaultFile(const std::string& showRaw = "Yes") {
  return {"[Port]",
          "Number=99",
          "AdapterType=99",
          "",
          "[Chip]",
          "ID-Chip A=1111.2222.3333.4444",
          "",
          "[Timings]",
          "Tture Conversion Allowance=1000",
          "Secs Between Reads=1",
          "",
          "[View]",
          "Show Raw Values=" + showRaw};
}

// No file is written first, so every value is a default: four section lines, six keys and three
// blank lines make the thirteen.
TEST_F(SettingsTest, FirstRunThenCloseWritesTheThirteenLines) {
  runAndClose();
  EXPECT_EQ(readSettings(), crlfLines(defaultFile()));
  EXPECT_EQ(messages(), std::vector<std::string>{"(Tmp for debugging) \"FormClose\" executed."});
}

TEST_F(SettingsTest, ShowRawValuesIsReadByItsFirstCharacter) {
  // Blanks and quotes around the value are dropped before its first character is looked at, so "
  // y  " and "\"y\"" tick the box. Only y in either case counts as yes: "1" leaves the box
  // unticked.
  const struct {
    const char* stored;
    bool ticked;
  } cases[] = {
      {"Yes", true},   {"yes", true},   {"Y", true},   {"y", true},       {"YES please", true},
      {"\"y\"", true}, {"  y  ", true}, {"No", false}, {"no", false},     {"0", false},
      {"", false},     {"N", false},    {"1", false},  {"'nope'", false}, {"x", false},
  };
  for (const auto& c : cases) {
    writeSettings(std::string("[View]\r\nShow Raw Values=") + c.stored + "\r\n");
    makeWindows();
    EXPECT_EQ(w().cbShowRawValues->isChecked(), c.ticked) << c.stored;
    ASSERT_TRUE(closeMainWindow());
    destroyWindows();
    const std::string saved = c.ticked ? "Yes" : "No";
    // The fallback "?" is neither Yes nor No, so a key missing from the saved file fails the
    // check. Whatever spelling was stored, the save writes the plain word: "YES please" comes back
    // as "Yes".
    EXPECT_EQ(qtm614::IniFile(settingsPath()).readString("View", "Show Raw Values", "?"), saved)
        << c.stored << "\n"
        << readSettings();
  }
}

TEST_F(SettingsTest, AMissingShowRawValuesTicksTheBoxAndAnUntickedBoxSavesNo) {
  writeSettings("[Port]\r\nNumber=3\r\n");
  makeWindows();
  EXPECT_TRUE(w().cbShowRawValues->isChecked());
  // The box starts ticked, so a single toggle unticks it.
  ui.toggle(*w().cbShowRawValues);
  ASSERT_TRUE(closeMainWindow());
  EXPECT_NE(readSettings().find("Show Raw Values=No\r\n"), std::string::npos);
}

TEST_F(SettingsTest, AStoredWaitBelowTheLeastIsRaisedAndSavedRaised) {
  writeSettings("[Timings]\r\nTture Conversion Allowance=500\r\nSecs Between Reads=0\r\n");
  makeWindows();
  // The least allowance is 800, not the default of 1000, which applies when the key is missing.
  // The stored 500 becomes 800 and the stored 0 seconds becomes 1, in the box and in the number
  // behind it.
  EXPECT_EQ(w().eWaitBetweenHalvesOfTtureRead->text(), "800");
  EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, 800);
  EXPECT_EQ(w().eSecsBtwReads->text(), "1");
  EXPECT_EQ(w().wSecsBtwReads, 1);
  ASSERT_TRUE(closeMainWindow());
  // The section already in the file keeps its place at the top; the missing ones are added after
  // it, each preceded by a blank line.
  EXPECT_EQ(readSettings(),
            crlfLines({"[Timings]", "Tture Conversion Allowance=800", "Secs Between Reads=1", "",
                       "[Port]", "Number=99", "AdapterType=99", "", "[Chip]",
                       "ID-Chip A=1111.2222.3333.4444", "", "[View]", "Show Raw Values=Yes"}));
}

// The two kinds of box differ. Port and adapter keep the stored text while their numbers stay 0;
// the two waits have their text replaced by the least value, so "abc" shows 800 and "1.5" shows 1.
TEST_F(SettingsTest, UnconvertibleStoredNumbersLeaveTheirStartValues) {
  writeSettings(crlfLines({"[Port]", "Number=x", "AdapterType=", "", "[Timings]",
                           "Tture Conversion Allowance=abc", "Secs Between Reads=1.5"}));
  makeWindows();
  EXPECT_EQ(w().ePortNum->text(), "x");
  EXPECT_EQ(w().siPortNum, 0);
  EXPECT_EQ(w().eAdapterType->text(), "");
  EXPECT_EQ(w().siAdapterType, 0);
  EXPECT_EQ(w().eWaitBetweenHalvesOfTtureRead->text(), "800");
  EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, 800);
  EXPECT_EQ(w().eSecsBtwReads->text(), "1");
  EXPECT_EQ(w().wSecsBtwReads, 1);
  ASSERT_TRUE(closeMainWindow());
  const std::string file = readSettings();
  // Each pattern includes the line ends on both sides, so it matches a whole line and not part of
  // a longer one.
  for (const char* line :
       {"\r\nNumber=x\r\n", "\r\nAdapterType=\r\n", "\r\nTture Conversion Allowance=800\r\n",
        "\r\nSecs Between Reads=1\r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line << file;
  }
}

TEST_F(SettingsTest, NamesInAnotherLetterCaseAreTheSameNames) {
  writeSettings("[port]\r\nnumber=5\r\nADAPTERTYPE=0\r\n[CHIP]\r\nid-chip a=B1017A3C12646128\r\n");
  makeWindows();
  EXPECT_EQ(w().ePortNum->text(), "5");
  EXPECT_EQ(w().eAdapterType->text(), "0");
  EXPECT_EQ(w().eChipID0->text(), "B1017A3C12646128");
  EXPECT_EQ(w().siPortNum, 5);
  EXPECT_EQ(w().siAdapterType, 0);
}

// Only "n" changes, to "No", in its old place. The waits 2 and 1600 are above their least values
// and stay as they are.
TEST_F(SettingsTest, OtherOrderAndExtraKeysAndSectionsAreKept) {
  writeSettings(
      crlfLines({"[View]", "Show Raw Values=n", "Colour=blue", "", "[Other]", "a=1", "", "[Port]",
                 "Extra=x", "Number=4", "AdapterType=0", "", "[Timings]", "Secs Between Reads=2",
                 "Tture Conversion Allowance=1600", "", "[Chip]", "ID-Chip A=28.00.00"}));
  runAndClose();
  EXPECT_EQ(
      readSettings(),
      crlfLines({"[View]", "Show Raw Values=No", "Colour=blue", "", "[Other]", "a=1", "", "[Port]",
                 "Extra=x", "Number=4", "AdapterType=0", "", "[Timings]", "Secs Between Reads=2",
                 "Tture Conversion Allowance=1600", "", "[Chip]", "ID-Chip A=28.00.00"}));
}

TEST_F(SettingsTest, BoxesAreSavedAsTheyStandDotsAndUnconvertibleTextIncluded) {
  makeWindows();
  w().eChipID0->setText("B1.01.7A.3C.12.64.61.28");
  w().ePortNum->setText("abc");
  w().eSecsBtwReads->setText(" 7");
  // The typed text has 23 characters. Its first 20 are "B1.01.7A.3C.12.64.61", and dropping the
  // six dots leaves these 14.
  EXPECT_EQ(w().sChipID[0].str(), "B1017A3C126461") << "cut to 20 characters before the dots go";
  ASSERT_TRUE(closeMainWindow());
  const std::string file = readSettings();
  // The file gets all 23 characters, dots included, so the save takes the box's text and not the
  // shortened chip ID.
  EXPECT_NE(file.find("\r\nID-Chip A=B1.01.7A.3C.12.64.61.28\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nNumber=abc\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nSecs Between Reads= 7\r\n"), std::string::npos) << file;
}

TEST_F(SettingsTest, QuotedValuesAndBlanksAreReadWithoutThem) {
  writeSettings("[Port]\r\n Number = \"12\" \r\nAdapterType='5'\r\n[Chip]\r\nID-Chip A=\r\n");
  makeWindows();
  EXPECT_EQ(w().ePortNum->text(), "12");
  EXPECT_EQ(w().eAdapterType->text(), "5");
  EXPECT_EQ(w().eChipID0->text(), "") << "present but empty is empty, not the default";
  EXPECT_FALSE(w().boGoodChipID0);
}

// ASCII text in UTF-16 after its byte-order mark.
std::string utf16(const std::string& text, bool bigEndian) {
  // Each char is widened to one UTF-16 unit, which is right for ASCII only; other bytes would not
  // become the characters they encode.
  return qtm614::testing::utf16Bytes(std::u16string(text.begin(), text.end()), bigEndian);
}

TEST_F(SettingsTest, AUtf16FileIsReadAndSavedInItsByteOrder) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    writeSettings(utf16(crlfLines({"; saved by an editor", "[Port]", "Number=5", "AdapterType=0",
                                   "", "[Chip]", "ID-Chip A=28.00.00"}),
                        bigEndian));
    makeWindows();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(w().ePortNum->text(), "5");
    EXPECT_EQ(w().eChipID0->text(), "28.00.00");
    w().ePortNum->setText("6");
    ASSERT_TRUE(closeMainWindow());
    destroyWindows();
    // The sections added at closing must be in the file's own byte order too, and the comment line
    // at the top must survive.
    EXPECT_EQ(readSettings(),
              utf16(crlfLines({"; saved by an editor", "[Port]", "Number=6", "AdapterType=0", "",
                               "[Chip]", "ID-Chip A=28.00.00", "", "[Timings]",
                               "Tture Conversion Allowance=1000", "Secs Between Reads=1", "",
                               "[View]", "Show Raw Values=Yes"}),
                    bigEndian));
    // The closing box of the first round would otherwise still be listed, and the second round's
    // check for no messages would fail.
    ui.clearBoxes();
  }
}

}  // namespace
