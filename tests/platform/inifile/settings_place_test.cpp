// Where the settings file lives, on real folders: beside the executable without the installed
// copy's marker, in the user's own folder with it, starting from the shipped default.

#include "platform/inifile/settings_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "platform/inifile/ini_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::findSettingsPlace;
using qtm614::IniFile;
using qtm614::SettingsPlace;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

using Environment = std::map<std::string, std::string>;

// A copy's folders in the test's own folder: "{root}" in a case stands for it.
struct PlaceCase {
  const char* name;
  bool marker;              // the installed copy's marker ships with the program
  bool shipped;             // so does the default file
  bool perUserFile;         // the per-user file exists already
  Environment environment;  // "{root}" replaced
  const char* file;         // expected, "{root}" replaced; "" when no file is used
  bool startsFromShipped;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) { return out << c.name; }

std::string expand(std::string text, const std::string& root) {
  for (std::size_t at; (at = text.find("{root}")) != std::string::npos;) {
    text.replace(at, 6, root);
  }
  return text;
}

#ifdef _WIN32
// The installer puts the marker and the default beside the executable; %APPDATA% is the user's.
constexpr char kExecutableFolder[] = "{root}\\Programs\\QTM614\\";
constexpr char kBeside[] = "{root}\\Programs\\QTM614\\QTM614ini.txt";
constexpr char kMarker[] = "{root}\\Programs\\QTM614\\qtm614-installed.txt";
constexpr char kShipped[] = "{root}\\Programs\\QTM614\\QTM614ini-default.txt";
constexpr char kPerUser[] = "{root}\\Roaming\\QTM614\\QTM614ini.txt";
constexpr char kHomeConfig[] = "{root}\\Roaming\\QTM614\\QTM614ini.txt";  // no other place
// The user's folder: as the environment names it, the same ending in a separator, and named by
// the first variable alone.
const Environment kUserFolder = {{"APPDATA", "{root}\\Roaming"}};
const Environment kUserFolderWithSeparator = {{"APPDATA", "{root}\\Roaming\\"}};
const Environment kUserFolderAlone = kUserFolder;
const PlaceCase kSystemCases[] = {
    {"AppDataUnset", true, true, false, {}, "", false},
    {"AppDataEmpty", true, true, false, {{"APPDATA", ""}}, "", false},
};
#else
// The package puts the marker and the default under ../share/qtm614/; XDG's rule names the
// user's folder.
constexpr char kExecutableFolder[] = "{root}/usr/bin/";
constexpr char kBeside[] = "{root}/usr/bin/QTM614ini.txt";
constexpr char kMarker[] = "{root}/usr/share/qtm614/qtm614-installed.txt";
constexpr char kShipped[] = "{root}/usr/share/qtm614/QTM614ini-default.txt";
constexpr char kPerUser[] = "{root}/config/qtm614/QTM614ini.txt";
constexpr char kHomeConfig[] = "{root}/home/.config/qtm614/QTM614ini.txt";
const Environment kUserFolder = {{"XDG_CONFIG_HOME", "{root}/config"}, {"HOME", "{root}/home"}};
const Environment kUserFolderWithSeparator = {{"XDG_CONFIG_HOME", "{root}/config/"},
                                              {"HOME", "{root}/home"}};
const Environment kUserFolderAlone = {{"XDG_CONFIG_HOME", "{root}/config"}};
const PlaceCase kSystemCases[] = {
    {"XdgUnsetMeansHomeDotConfig", true, true, false, {{"HOME", "{root}/home"}}, kHomeConfig, true},
    {"XdgEmptyMeansHomeDotConfig",
     true,
     true,
     false,
     {{"XDG_CONFIG_HOME", ""}, {"HOME", "{root}/home"}},
     kHomeConfig,
     true},
    {"XdgRelativeIsIgnored",
     true,
     true,
     false,
     {{"XDG_CONFIG_HOME", "config"}, {"HOME", "{root}/home"}},
     kHomeConfig,
     true},
    {"NeitherXdgNorHome", true, true, false, {{"XDG_CONFIG_HOME", ""}, {"HOME", ""}}, "", false},
};
#endif

// The same on every system.
const PlaceCase kCases[] = {
    {"NoMarkerKeepsTheFileBesideTheExecutable", false, true, true, kUserFolder, kBeside, false},
    {"MarkerWithAPerUserFile", true, true, true, kUserFolder, kPerUser, false},
    {"MarkerWithoutOneStartsFromTheShippedDefault", true, true, false, kUserFolderWithSeparator,
     kPerUser, true},
    {"MarkerWithoutOneOrADefaultStartsEmpty", true, false, false, kUserFolderAlone, kPerUser,
     false},
};

class SettingsPlaceTest : public ::testing::TestWithParam<PlaceCase> {
 protected:
  TempFolder root_;
  std::string at(const std::string& pattern) const { return expand(pattern, root_.path()); }
  void put(const std::string& path, const std::string& content) const {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFile(path, content)) << path;
  }
};

TEST_P(SettingsPlaceTest, FindsTheFileAndWhereItStartsFrom) {
  const PlaceCase& c = GetParam();
  if (c.marker) put(at(kMarker), "installed\n");
  if (c.shipped) put(at(kShipped), "[Port]\r\nNumber=1\r\n");
  // The per-user file and one beside the executable: only one of them may be chosen.
  if (c.perUserFile) {
    put(at(kPerUser), "[Port]\r\nNumber=2\r\n");
    put(at(kHomeConfig), "[Port]\r\nNumber=2\r\n");
  }
  put(at(kExecutableFolder) + "QTM614ini.txt", "[Port]\r\nNumber=3\r\n");
  std::map<std::string, std::string> environment;
  for (const auto& [name, value] : c.environment) environment[name] = at(value);

  const SettingsPlace place =
      findSettingsPlace(at(kExecutableFolder), "QTM614ini.txt", [&](const char* name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
      });

  EXPECT_EQ(place.installed, c.marker);
  EXPECT_EQ(place.file, at(c.file));
  EXPECT_EQ(place.startFrom, c.startsFromShipped ? at(kShipped) : "");
  if (place.file.empty()) {
    EXPECT_FALSE(place.refusal.empty()) << "the user is told why";
  } else if (c.marker) {
    EXPECT_EQ(place.folderToMake, place.file.substr(0, place.file.rfind(kSep) + 1));
  } else {
    EXPECT_EQ(place.folderToMake, "") << "nothing is made beside the executable";
  }
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cases, SettingsPlaceTest, ::testing::ValuesIn(kCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(ThisSystem, SettingsPlaceTest, ::testing::ValuesIn(kSystemCases),
                         kCaseName);

TEST(SettingsPlace, AnUnknownExecutableFolderUsesNoFileAtAll) {
  // Not the current folder either, even with a settings file in it.
  TempFolder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());
  writeFile("QTM614ini.txt", "[Port]\r\nNumber=1\r\n");
  const SettingsPlace place =
      findSettingsPlace("", "QTM614ini.txt", [](const char*) { return std::string("x"); });
  fs::current_path(before);
  EXPECT_EQ(place.file, "");
  EXPECT_EQ(place.startFrom, "");
  EXPECT_EQ(place.refusal, "the program's own folder could not be found");
}

TEST(SettingsPlace, TheReadmeLineNamesTheReadmeOfTheKindOfCopy) {
  TempFolder folder;
  const std::string exe = folder.pathWithSlash();
  EXPECT_EQ(qtm614::readmePointer(exe, false), "How to use QTM614: README.md in its source folder");
#ifdef _WIN32
  EXPECT_EQ(qtm614::readmePointer(exe, true), "How to use QTM614: README.txt beside the program");
  writeFile(exe + "README.txt", "QTM614 for Windows\r\n");  // an unpacked zip
  EXPECT_EQ(qtm614::readmePointer(exe, false), "How to use QTM614: README.txt beside the program");
#else
  EXPECT_EQ(qtm614::readmePointer(exe, true), "How to use QTM614: /usr/share/doc/qtm614/README.md");
#endif
}

// The shipped default as the start of the per-user file.
TEST(SettingsStartingFromADefault, ReadsTheDefaultAndSavesToTheFileLeavingTheDefaultAlone) {
  TempFolder folder;
  const std::string shipped = folder.file("default.txt");
  const std::string file = folder.file("mine.txt");
  const std::string defaultText = "; shipped\r\n[Port]\r\nNumber=1\r\nAdapterType=0\r\n";
  writeFile(shipped, defaultText);

  IniFile first(file, shipped);
  ASSERT_FALSE(first.loadError().has_value());
  EXPECT_EQ(first.readString("Port", "Number", "99"), "1");
  first.setString("Port", "Number", "2");
  ASSERT_FALSE(first.save().has_value());
  EXPECT_EQ(readFile(file), "; shipped\r\n[Port]\r\nNumber=2\r\nAdapterType=0\r\n");
  EXPECT_EQ(readFile(shipped), defaultText);

  // From now on the file itself counts.
  const IniFile second(file, shipped);
  EXPECT_EQ(second.readString("Port", "Number", "99"), "2");
}

TEST(SettingsStartingFromADefault, KeepsTheDefaultsEncodingAndNamesItWhenUnreadable) {
  TempFolder folder;
  const std::string shipped = folder.file("default.txt");
  const std::string file = folder.file("mine.txt");
  writeFile(shipped, qtm614::testing::utf16Bytes(u"[Port]\r\nNumber=1\r\n", false));
  IniFile ini(file, shipped);
  ini.setString("Port", "Number", "4");
  ASSERT_FALSE(ini.save().has_value());
  EXPECT_EQ(readFile(file), qtm614::testing::utf16Bytes(u"[Port]\r\nNumber=4\r\n", false));

  // A default that does not decode: the error names it, and nothing is written.
  const std::string other = folder.file("other.txt");
  writeFile(shipped, std::string("\xFF\xFE[", 3));
  IniFile broken(other, shipped);
  ASSERT_TRUE(broken.loadError().has_value());
  EXPECT_EQ(broken.loadError()->path, shipped);
  EXPECT_TRUE(broken.save().has_value());
  EXPECT_FALSE(fs::exists(other));
}

TEST(SettingsFolders, MakesTheMissingFoldersAndNamesTheOneThatCannotBeMade) {
  TempFolder folder;
  const std::string nested = folder.pathWithSlash() + "a" + kSep + "b" + kSep + "qtm614" + kSep;
  EXPECT_EQ(qtm614::makeFolders(nested), std::nullopt);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(qtm614::makeFolders(nested), std::nullopt) << "made already";

  writeFile(folder.file("plain"), "x");
  const std::string blocked = folder.pathWithSlash() + "plain" + kSep + "qtm614" + kSep;
  const auto failure = qtm614::makeFolders(blocked);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind(folder.pathWithSlash() + "plain" + kSep + "qtm614: ", 0), 0u)
      << *failure;
}

}  // namespace
