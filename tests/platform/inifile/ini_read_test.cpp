/*
 * Checks how settings text is looked up, on real files in a temporary folder. One fixture is
 * joined with the line ends, byte-order mark and UTF-16 form of an Encoding, written out, loaded
 * into an IniFile and asked the whole query table, so a row added to that table runs against seven
 * byte forms. The two tests at the end cover files with nothing to find, where the caller's
 * default has to come back without a load error.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::TempFolder;
using qtm614::testing::utf16Bytes;
using qtm614::testing::writeFile;

// One text, written with each kind of line end (and with a byte-order mark), must read the same.
constexpr const char* kFixture[] = {
    "; a comment line",
    "# another = comment",
    "Orphan=before any section",
    "",
    "[Port]",
    "  Number  =   42  ",
    "AdapterType=",
    "number=99",
    "; Secret=from a comment",
    "",
    "[ chip ]",
    "ID-Chip A = \"1111.2222\"",
    "Single='abc'",
    "Mismatch=\"abc'",
    "OneQuote=\"",
    "Empty quotes=\"\"",
    "Inner=a \"b\" c",
    "junk line without an equals sign",
    "=a value without a key",
    "[Timings",
    "Tture Conversion Allowance=800 ; not a comment",
    "[View]",
    "Show Raw Values=x=y",
    "[port]",
    "Late=in the second part",
    "Number=7",
};

// An expected "" means the key is there with an empty value; an expected "default" means the
// lookup found nothing. The two must stay distinguishable, so no fixture value may be the word
// default.
struct Query {
  const char* section;
  const char* key;
  const char* expected;  // the default is always "default"
};

// The rows follow from the fixture: "  Number  =   42  " gives 42 because blanks around key and
// value go, and the later number=99 and Number=7 lose to the first entry. A value is split off at
// the first equals sign, so x=y survives. Quotes go only as a matching pair, which takes two
// characters: a lone quote stays.
const std::vector<Query> kQueries = {
    {"Port", "Number", "42"},
    {"PORT", "number", "42"},  // names in either case; the first of two duplicates counts
    {" Port ", " Number ", "42"},
    {"Port", "AdapterType", ""},  // present but empty
    {"Port", "Missing", "default"},
    {"Port", "Secret", "default"},  // a comment is no key
    {"Port", "Orphan", "default"},  // keys before any section belong to none
    {"", "Orphan", "before any section"},
    {"", "# another", "default"},
    {"Chip", "ID-Chip A", "1111.2222"},
    {"chip", "id-chip a", "1111.2222"},
    {"Chip", "Single", "abc"},
    {"Chip", "Mismatch", "\"abc'"},
    {"Chip", "OneQuote", "\""},
    {"Chip", "Empty quotes", ""},
    {"Chip", "Inner", "a \"b\" c"},
    {"Chip", "junk line without an equals sign", "default"},
    {"Chip", "", "default"},
    // "[Timings" is no section line, so its key belongs to [chip].
    {"Timings", "Tture Conversion Allowance", "default"},
    {"Chip", "Tture Conversion Allowance", "800 ; not a comment"},
    {"View", "Show Raw Values", "x=y"},
    {"View", "Number", "default"},
    {"Nowhere", "Number", "default"},
    {"Port", "Late", "in the second part"},  // a section that appears twice reads as one
    {"View", "Late", "default"},
};

enum class Utf16 { kNo, kLittleEndian, kBigEndian };

// A UTF-16 row leaves byteOrderMark empty, since utf16Bytes puts the mark in front itself.
struct Encoding {
  const char* name;
  const char* byteOrderMark;
  const char* lineEnd;
  bool finalLineEnd;
  Utf16 utf16 = Utf16::kNo;  // the text (ASCII) then goes into UTF-16 after its own mark
};

// Test names, not bytes, in the test log.
void PrintTo(const Encoding& c, std::ostream* out) { *out << c.name; }

class IniReadTest : public ::testing::TestWithParam<Encoding> {};

TEST_P(IniReadTest, AnswersEveryQuery) {
  const Encoding& encoding = GetParam();
  std::string text = encoding.byteOrderMark;
  for (const char* line : kFixture) text += std::string(line) + encoding.lineEnd;
  // Cuts off just the last line end, one or two characters, so that Number=7 ends at the end of
  // the file.
  if (!encoding.finalLineEnd) text.resize(text.size() - std::string(encoding.lineEnd).size());
  if (encoding.utf16 != Utf16::kNo) {
    // Widening char by char is right for ASCII only; a byte such as EF would not become the
    // character it belongs to.
    text =
        utf16Bytes(std::u16string(text.begin(), text.end()), encoding.utf16 == Utf16::kBigEndian);
  }
  TempFolder folder;
  writeFile(folder.file("settings.txt"), text);

  const IniFile ini(folder.file("settings.txt"));
  ASSERT_FALSE(ini.loadError().has_value());
  for (const Query& q : kQueries) {
    EXPECT_EQ(ini.readString(q.section, q.key, "default"), q.expected)
        << "[" << q.section << "] " << q.key;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, IniReadTest,
    ::testing::Values(Encoding{"Lf", "", "\n", true}, Encoding{"CrLf", "", "\r\n", true},
                      Encoding{"Cr", "", "\r", true},
                      Encoding{"CrLfWithBom", "\xEF\xBB\xBF", "\r\n", true},
                      Encoding{"LfNoFinalEnd", "", "\n", false},
                      Encoding{"Utf16LeCrLf", "", "\r\n", true, Utf16::kLittleEndian},
                      Encoding{"Utf16BeLf", "", "\n", false, Utf16::kBigEndian}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniRead, MissingFileGivesDefaultsWithoutError) {
  TempFolder folder;
  // The second path lacks its folder too, which must count as a missing file just the same.
  const std::vector<std::string> paths = {folder.file("absent.txt"),
                                          folder.file("no-folder/absent.txt")};
  for (const std::string& path : paths) {
    const IniFile ini(path);
    EXPECT_FALSE(ini.loadError().has_value()) << path;
    EXPECT_EQ(ini.readString("Port", "Number", "99"), "99") << path;
  }
}

TEST(IniRead, EmptyFileAndByteOrderMarkAloneGiveDefaults) {
  TempFolder folder;
  for (const std::string content : {"", "\xEF\xBB\xBF", "\r\n\r\n", "\n"}) {
    writeFile(folder.file("settings.txt"), content);
    const IniFile ini(folder.file("settings.txt"));
    EXPECT_FALSE(ini.loadError().has_value());
    EXPECT_EQ(ini.readString("Port", "Number", "99"), "99");
    // Empty lines must not turn into an entry with an empty key, even for the part before the
    // first section.
    EXPECT_EQ(ini.readString("", "", "none"), "none");
  }
}

}  // namespace
