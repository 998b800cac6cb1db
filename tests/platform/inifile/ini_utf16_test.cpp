// Settings files in UTF-16 after a byte-order mark, as Windows editors save them: read as text,
// written back in the same byte order; one that does not decode is never overwritten.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::utf16Bytes;
using qtm614::testing::writeFile;

// Non-ASCII text in a comment and in a key of the user's: U+00E9, U+20AC, U+1F600.
constexpr char16_t kText[] =
    u"; Gr\u00FC\u00DFe \u20AC \xD83D\xDE00\r\n"
    u"[Port]\r\n"
    u"Number = 5\r\n"
    u"AdapterType=0\r\n"
    u"Owner=J\u00FCrgen\r\n"
    u"\r\n"
    u"[View]\r\n"
    u"Show Raw Values=Yes\r\n";

class IniUtf16Test : public ::testing::TestWithParam<bool> {};  // big endian

// Three writes on one object: one that changes nothing, one that replaces a value and one that
// adds a section. The whole file is compared as bytes, so a lost mark, a swapped byte order or a
// damaged character outside ASCII would show.
TEST_P(IniUtf16Test, ReadsAndWritesBackInTheSameByteOrder) {
  const bool bigEndian = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, utf16Bytes(kText, bigEndian));

  IniFile ini(path);
  ASSERT_FALSE(ini.loadError().has_value());
  EXPECT_EQ(ini.readString("Port", "Number", "d"), "5");
  // Values come out in UTF-8 whatever the file holds: U+00FC is the bytes FC 00 in the
  // little-endian file and C3 BC here.
  EXPECT_EQ(ini.readString("Port", "Owner", "d"), "J\xC3\xBCrgen") << "as UTF-8";
  EXPECT_EQ(ini.readString("View", "Show Raw Values", "d"), "Yes");

  // The same value again: the file comes back byte for byte.
  ASSERT_FALSE(ini.writeString("View", "Show Raw Values", "Yes").has_value());
  // This equality needs a line that already has no blanks around its equals sign. Rewriting
  // "Number = 5" with the same 5 would give "Number=5"; here that line is not the one written, so
  // its blanks stay.
  EXPECT_EQ(readFile(path), utf16Bytes(kText, bigEndian));

  ASSERT_FALSE(ini.writeString("Port", "Number", "6").has_value());
  // E2 82 AC is U+20AC in UTF-8 and must reach the file as the single code unit 20AC.
  ASSERT_FALSE(ini.writeString("Chip", "ID-Chip A", "\xE2\x82\xAC").has_value());
  EXPECT_EQ(readFile(path), utf16Bytes(u"; Gr\u00FC\u00DFe \u20AC \xD83D\xDE00\r\n"
                                       u"[Port]\r\n"
                                       u"Number=6\r\n"
                                       u"AdapterType=0\r\n"
                                       u"Owner=J\u00FCrgen\r\n"
                                       u"\r\n"
                                       u"[View]\r\n"
                                       u"Show Raw Values=Yes\r\n"
                                       u"\r\n"
                                       u"[Chip]\r\n"
                                       u"ID-Chip A=\u20AC\r\n",
                                       bigEndian));
  EXPECT_EQ(IniFile(path).readString("Chip", "ID-Chip A", "d"), "\xE2\x82\xAC");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IniUtf16Test, ::testing::Bool(), [](const auto& info) {
  return info.param ? "BigEndian" : "LittleEndian";
});

// A std::string holds the bytes because they contain NULs, at which a C string would end.
struct UnreadableCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class IniUnreadableTextTest : public ::testing::TestWithParam<UnreadableCase> {};

// No text to read or write back: the defaults count, and the file is left as it is.
TEST_P(IniUnreadableTextTest, GivesDefaultsAndIsNeverOverwritten) {
  const UnreadableCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, c.bytes);
  IniFile ini(path);
  // Stops the test here if there is no error, as the next lines look inside the optional.
  ASSERT_TRUE(ini.loadError().has_value());
  EXPECT_EQ(ini.loadError()->path, path);
  EXPECT_FALSE(ini.loadError()->reason.empty());
  EXPECT_EQ(ini.readString("Port", "Number", "99"), "99");
  const auto error = ini.writeString("Port", "Number", "1");
  ASSERT_TRUE(error.has_value());
  // The write is refused with the same message as the failed load.
  EXPECT_EQ(error->message(), ini.loadError()->message());
  EXPECT_EQ(readFile(path), c.bytes);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
}

// The high surrogate is followed by CR instead of a low one, and the low surrogate has nothing
// before it. The added "x" makes the byte count odd: 2 for the mark, 36 for 18 code units, 1 more.
// The length 19 is spelled out because the constructor would otherwise stop at the NUL after 16
// characters. Taking off the two mark bytes leaves ASCII text with a NUL in every second byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniUnreadableTextTest,
    ::testing::Values(
        UnreadableCase{"Utf16LoneHighSurrogate", utf16Bytes(u"[Port]\r\nNumber=\xD83D\r\n", false)},
        UnreadableCase{"Utf16LoneLowSurrogate", utf16Bytes(u"[Port]\r\nNumber=\xDE00\r\n", true)},
        UnreadableCase{"Utf16CutInTheMiddleOfACodeUnit",
                       utf16Bytes(u"[Port]\r\nNumber=1\r\n", false) + "x"},
        UnreadableCase{"NulBytesWithoutByteOrderMark", std::string("[Port]\r\nNumber=1\0\r\n", 19)},
        UnreadableCase{"Utf16WithoutByteOrderMark", utf16Bytes(u"[Port]\r\n", false).substr(2)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
