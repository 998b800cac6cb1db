/*
 * Checks what a save does to the settings file, by comparing its whole content, its mode and its
 * folder's entries afterwards. A table of edits gives the text before, the writes and the exact
 * text after; the same writes are then read back through the writing object and through a fresh
 * one. Further tests cover what replacing the file could lose: permission bits, the umask's effect
 * and a symbolic link. The last test feeds in pseudo-random bytes and checks properties of the
 * result instead of fixed text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/platform/inifile/file_status.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::inodeOf;
using qtm614::testing::modeOf;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

// The arguments of one writeString call. Lists of these are applied in order to one IniFile, so a
// later write works on the result of the earlier ones.
struct Write {
  const char* section;
  const char* key;
  std::string value;
};

// The settings as the program saves them, in its order.
const std::vector<Write> kSaveOrder = {
    {"Port", "Number", "99"},
    {"Port", "AdapterType", "99"},
    {"Chip", "ID-Chip A", "1111.2222.3333.4444"},
    {"Timings", "Tture Conversion Allowance", "1000"},
    {"Timings", "Secs Between Reads", "1"},
    {"View", "Show Raw Values", "Yes"},
};

TEST(IniWrite, NewFileHoldsTheThirteenLinesAndEachWriteIsOnDiskAtOnce) {
  TempFolder folder;
  const std::string path = folder.file("QTM614ini.txt");
  // No file exists yet; the first write has to create it.
  IniFile ini(path);
  for (const Write& w : kSaveOrder) {
    ASSERT_FALSE(ini.writeString(w.section, w.key, w.value).has_value());
    // A second object reads the file itself, so a value held only in the memory of ini would fail
    // here, before the next write could bring it to disk.
    EXPECT_EQ(IniFile(path).readString(w.section, w.key, "unset"), w.value) << w.key;
  }
  EXPECT_EQ(readFile(path),
            "[Port]\r\n"
            "Number=99\r\n"
            "AdapterType=99\r\n"
            "\r\n"
            "[Chip]\r\n"
            "ID-Chip A=1111.2222.3333.4444\r\n"
            "\r\n"
            "[Timings]\r\n"
            "Tture Conversion Allowance=1000\r\n"
            "Secs Between Reads=1\r\n"
            "\r\n"
            "[View]\r\n"
            "Show Raw Values=Yes\r\n");
  // No temporary file may stay behind after the six saves.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"QTM614ini.txt"});
}

struct EditCase {
  const char* name;
  // nullopt and "" are different starts: with nullopt the file is not made, while "" makes a file
  // of zero bytes.
  std::optional<std::string> before;  // no file when empty
  std::vector<Write> writes;
  std::string after;
};

// Test names, not bytes, in the test log.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// Most rows start with bare LF and end with CR LF, because a write puts the whole file into that
// form while lines it does not touch keep their blanks. A new key goes after the last key line of
// its section, ahead of trailing comments and empty lines. When a section comes in two parts, the
// first takes the new key: Extra=7 lands below Number=1, not below AdapterType. In the junk row
// "=x" and "[broken" are neither key nor section, so AdapterType=5 follows Number=2.
const std::vector<EditCase> kEdits = {
    {"ReplacedInPlaceKeepingSpelling",
     "[port]\nNUMBER=5\nAdapterType=\"6\"\n",
     {{"Port", "Number", "7"}, {"PORT", "adaptertype", "8"}},
     "[port]\r\nNUMBER=7\r\nAdapterType=8\r\n"},
    {"RewrittenLineHasNoBlanksAroundTheEqualsSign",
     "[Port]\nNumber = 7\nAdapterType=  0  \n\tID-Chip A\t=\tx\nOther = 1  \n ; a = b \n",
     {{"Port", "Number", "8"}, {"Port", "AdapterType", "0"}, {"Port", "ID-Chip A", "y"}},
     "[Port]\r\nNumber=8\r\nAdapterType=0\r\nID-Chip A=y\r\nOther = 1  \r\n ; a = b \r\n"},
    {"OrderAndUnknownEntriesKept",
     "[View]\nShow Raw Values=No\nColour=red\n\n[Extra]\nfoo=bar\n\n[Port]\nNumber=1\n",
     {{"Port", "Number", "2"}, {"View", "Show Raw Values", "Yes"}},
     "[View]\r\nShow Raw Values=Yes\r\nColour=red\r\n\r\n[Extra]\r\nfoo=bar\r\n\r\n[Port]\r\n"
     "Number=2\r\n"},
    {"MissingKeyAfterLastKeyLineOfItsSection",
     "[Port]\nNumber=1\n; note\n\n[Chip]\nID-Chip A=x\n",
     {{"Port", "AdapterType", "5"}},
     "[Port]\r\nNumber=1\r\nAdapterType=5\r\n; note\r\n\r\n[Chip]\r\nID-Chip A=x\r\n"},
    {"MissingKeyInSectionWithoutKeys",
     "[Port]\n\n[Chip]\n",
     {{"Port", "Number", "1"}, {"Chip", "ID-Chip A", "x"}},
     "[Port]\r\nNumber=1\r\n\r\n[Chip]\r\nID-Chip A=x\r\n"},
    {"MissingSectionAfterOneEmptyLine",
     "[Port]\nNumber=1",
     {{"View", "Show Raw Values", "No"}},
     "[Port]\r\nNumber=1\r\n\r\n[View]\r\nShow Raw Values=No\r\n"},
    {"MissingSectionAfterAnExistingEmptyLine",
     "[Port]\nNumber=1\n\n",
     {{"View", "Show Raw Values", "No"}},
     "[Port]\r\nNumber=1\r\n\r\n[View]\r\nShow Raw Values=No\r\n"},
    {"MissingSectionInEmptyFile", "", {{"Port", "Number", "1"}}, "[Port]\r\nNumber=1\r\n"},
    {"MissingSectionAfterComment",
     "; settings\n",
     {{"Port", "Number", "1"}},
     "; settings\r\n\r\n[Port]\r\nNumber=1\r\n"},
    {"KeysBeforeAnySectionUntouched",
     "Number=0\n[Port]\nNumber=1\n",
     {{"Port", "Number", "2"}},
     "Number=0\r\n[Port]\r\nNumber=2\r\n"},
    {"FirstOfDuplicateKeysReplaced",
     "[Port]\nNumber=1\nnumber=9\n",
     {{"Port", "Number", "2"}},
     "[Port]\r\nNumber=2\r\nnumber=9\r\n"},
    {"SectionInTwoPartsActsAsOne",
     "[Port]\nNumber=1\n\n[Chip]\nID-Chip A=x\n\n[PORT]\nAdapterType=5\n",
     {{"Port", "AdapterType", "6"}, {"Port", "Extra", "7"}},
     "[Port]\r\nNumber=1\r\nExtra=7\r\n\r\n[Chip]\r\nID-Chip A=x\r\n\r\n[PORT]\r\n"
     "AdapterType=6\r\n"},
    {"CommentsAndJunkKept",
     "garbage\n[Port]\n# Number=3\njunk\n=x\nNumber=1\n[broken\n",
     {{"Port", "Number", "2"}, {"Port", "AdapterType", "5"}},
     "garbage\r\n[Port]\r\n# Number=3\r\njunk\r\n=x\r\nNumber=2\r\nAdapterType=5\r\n[broken\r\n"},
    {"ByteOrderMarkKept",
     "\xEF\xBB\xBF[Port]\r\nNumber=1\r\n",
     {{"Port", "Number", "2"}},
     "\xEF\xBB\xBF[Port]\r\nNumber=2\r\n"},
    {"EmptyValueWritten", "[Port]\nNumber=1\n", {{"Port", "Number", ""}}, "[Port]\r\nNumber=\r\n"},
    {"LineBreaksRemovedFromValues",
     std::nullopt,
     {{"Port", "Number", "1\r\n2"}, {"Chip", "ID-Chip A", "x\n[Port]\nNumber=666\r"}},
     "[Port]\r\nNumber=12\r\n\r\n[Chip]\r\nID-Chip A=x[Port]Number=666\r\n"},
};

class IniEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(IniEditTest, WritesExpectedFile) {
  const EditCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  if (c.before) writeFile(path, *c.before);
  IniFile ini(path);
  for (const Write& w : c.writes) {
    ASSERT_FALSE(ini.writeString(w.section, w.key, w.value).has_value()) << w.key;
  }
  EXPECT_EQ(readFile(path), c.after);
  // What was written reads back, from this object and from the file.
  const IniFile reread(path);
  // Reading back happens after the last write, so a case must not write the same key twice: the
  // earlier value would be gone. Values with outer blanks or a pair of quotes do not fit either,
  // as reading strips those.
  for (const Write& w : c.writes) {
    std::string stored = w.value;
    // Mirrors what the write drops: "1\r\n2" is stored as 12. Kept line breaks would let a value
    // bring in its own [Port] line and a second Number.
    std::erase_if(stored, [](char ch) { return ch == '\r' || ch == '\n'; });
    EXPECT_EQ(ini.readString(w.section, w.key, "unset"), stored);
    EXPECT_EQ(reread.readString(w.section, w.key, "unset"), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IniEditTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// The save puts a new file in the old one's place, so the old bits have to be carried over; the
// changed inode number proves that the file was indeed replaced. The explicit chmod makes the
// starting mode independent of the umask.
TEST(IniWrite, KeepsPermissionBitsOfTheOldFile) {
  for (const mode_t mode : {0600, 0640, 0604, 0664, 0755}) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    writeFile(path, "[Port]\nNumber=1\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const ino_t before = inodeOf(path);
    ASSERT_FALSE(IniFile(path).writeString("Port", "Number", "2").has_value());
    EXPECT_EQ(modeOf(path), mode);
    EXPECT_NE(inodeOf(path), before) << "a new file renamed over the old one";
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  }
}

TEST(IniWrite, NewFileTakesTheUsualModeUnderTheUmask) {
  for (const mode_t mask : {022, 077, 002}) {
    TempFolder folder;
    const mode_t previous = ::umask(mask);
    // The result is only kept here and checked after the umask is back. The umask belongs to the
    // whole process, and a failed ASSERT returns at once, which would leave the changed mask to
    // later tests.
    const auto error = IniFile(folder.file("settings.txt")).writeString("Port", "Number", "1");
    ::umask(previous);
    ASSERT_FALSE(error.has_value());
    // The masks 022, 077 and 002 give 0644, 0600 and 0664.
    EXPECT_EQ(modeOf(folder.file("settings.txt")), 0666 & ~mask);
  }
}

// A rename over the link's own name would put a regular file there and leave real.txt at its old
// value. The link holds a relative name, which counts from the link's folder and not from the
// current one.
TEST(IniWrite, ThroughASymbolicLinkRewritesItsTarget) {
  TempFolder folder;
  writeFile(folder.file("real.txt"), "[Port]\nNumber=1\n");
  std::filesystem::create_symlink("real.txt", folder.file("link.txt"));
  ASSERT_FALSE(IniFile(folder.file("link.txt")).writeString("Port", "Number", "2").has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.txt")));
  EXPECT_EQ(readFile(folder.file("real.txt")), "[Port]\r\nNumber=2\r\n");
}

// Arbitrary bytes without NUL: reading never fails or crashes, a write works, what was written
// reads back, the written file has only CR LF line ends and writing it again changes nothing.
// Arbitrary bytes with a NUL byte (and no byte-order mark) are no settings text and stay as
// they are.
TEST(IniWrite, FilesOfRandomBytes) {
  // With a fixed seed this generator gives the same sequence in every run, so a failing round can
  // be repeated; the trace below names it.
  std::mt19937 random(20240607u);
  const std::string ini = "[]=;#\"' \t\r\n\xEF\xBB\xBFPortNumber";
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(static_cast<std::size_t>(1 + random() % 8192), '\0');
    for (char& b : bytes) {
      const unsigned r = random();
      // The lowest bit chooses the source and the bits above it the byte, so the two do not depend
      // on each other. 0x4101 is odd and gives 'A'; 0x4100 is even and picks index 65 % 24 = 17 of
      // the settings characters, a 't'. That half makes brackets, equals signs and line ends
      // frequent enough to form real entries.
      b = (r & 1u) != 0 ? static_cast<char>(r >> 8) : ini[(r >> 8) % ini.size()];
    }
    const bool withNul = round % 2 == 1;
    if (withNul) {
      bytes[0] = 'x';  // no byte-order mark
      // Comes after the 'x', which it may overwrite; a NUL in first place is no byte-order mark
      // either.
      bytes[random() % bytes.size()] = '\0';
    } else {
      // The arbitrary half can produce NULs by chance, and one would make the file unreadable. FF
      // FE or FE FF in front would have it decoded as UTF-16, so the first byte is changed; a
      // UTF-8 mark may stay.
      std::replace(bytes.begin(), bytes.end(), '\0', 'x');
      if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) bytes[0] = 'x';
    }
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    writeFile(path, bytes);

    IniFile file(path);
    if (withNul) {
      EXPECT_TRUE(file.loadError().has_value());
      EXPECT_EQ(file.readString("Port", "Number", "d"), "d");
      EXPECT_TRUE(file.writeString("Port", "Number", "42").has_value());
      // The refused write must leave the bytes alone and no temporary file beside them.
      EXPECT_EQ(readFile(path), bytes);
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
      continue;
    }
    EXPECT_FALSE(file.loadError().has_value());
    EXPECT_EQ(file.readString("No such section", "Number", "d"), "d");
    ASSERT_FALSE(file.writeString("Port", "Number", "42").has_value());
    ASSERT_FALSE(file.writeString("New Section", "Key", "value").has_value());
    EXPECT_EQ(file.readString("Port", "Number", "d"), "42");

    const std::string written = readFile(path);
    // The two checks together allow CR and LF only as a pair. Lone ones from the random input
    // count as line ends and must have been rewritten.
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '\r') {
        ASSERT_TRUE(i + 1 < written.size() && written[i + 1] == '\n') << "lone CR at " << i;
      }
      if (written[i] == '\n') {
        ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "lone LF at " << i;
      }
    }
    IniFile again(path);
    EXPECT_EQ(again.readString("Port", "Number", "d"), "42");
    // Asks in lower case for what was written as "New Section" and "Key", since names match in
    // either case.
    EXPECT_EQ(again.readString("new section", "key", "d"), "value");
    ASSERT_FALSE(again.writeString("Port", "Number", "42").has_value());
    // Saving must settle after one round: if the written text were split into lines or entries
    // differently on the second load, this comparison would fail.
    EXPECT_EQ(readFile(path), written);
  }
}

}  // namespace
