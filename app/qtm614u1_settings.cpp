// The settings file: loaded into the controls at creation (each write into an edit box runs its
// change handler), written back from the controls at closing. It lives beside the executable, or
// in the user's own folder for an installed copy (platform/inifile/settings_place.h).

#include <cctype>
#include <cstdio>

#include "app/qtm614u1.h"
#include "platform/gui/executable_folder.h"
#include "platform/inifile/ini_file.h"
#include "platform/inifile/settings_place.h"
#include "platform/msgbox/message_box.h"

namespace {

// The folder of the settings file in use, with its trailing separator (empty when there is none).
std::string folderOf(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// Says on standard error which file is used, for whoever looks for it.
void tellWhichFile(const qtm614::SettingsPlace& place) {
  if (place.file.empty()) {
    std::fprintf(
        stderr,
        "qtm614: no settings file: %s; the default settings are used and nothing is saved\n",
        place.refusal.c_str());
  } else if (!place.startFrom.empty()) {
    std::fprintf(stderr, "qtm614: settings file %s (not there yet: starting from %s)\n",
                 place.file.c_str(), place.startFrom.c_str());
  } else {
    std::fprintf(stderr, "qtm614: settings file %s\n", place.file.c_str());
  }
}

}  // namespace

void Tqtm614f1::loadSettings() {
  const std::string folder = qtm614::executableFolder();
  settingsPlace_ = qtm614::findSettingsPlace(folder, kIniFileName);
  laTutsURL->setCaption(qtm614::readmePointer(folder, settingsPlace_.installed));
  tellWhichFile(settingsPlace_);
  if (settingsPlace_.file.empty()) {
    // Never the current folder: defaults, and nothing written at closing.
    settingsUnreadable_ = true;
    qtm614::showMessage("No settings file can be used: " + settingsPlace_.refusal +
                        ".\rThe default settings are used, and nothing is saved when the " +
                        "program closes.");
  }
  const qtm614::IniFile ini(settingsPlace_.file, settingsPlace_.startFrom);
  if (const auto& error = ini.loadError(); error && !settingsPlace_.file.empty()) {
    settingsUnreadable_ = true;
    qtm614::showMessage("The settings file " + error->path + " could not be read: " +
                        error->reason + ".\rThe default settings are used, and the file is " +
                        "left as it is when the program closes.");
  }
  ePortNum->setText(ini.readString("Port", "Number", "99"));
  eAdapterType->setText(ini.readString("Port", "AdapterType", "99"));
  eChipID0->setText(ini.readString("Chip", "ID-Chip A", "1111.2222.3333.4444"));
  sTmp = ini.readString("View", "Show Raw Values", "Y");
  cbShowRawValues->setChecked(!sTmp.empty() &&
                              std::toupper(static_cast<unsigned char>(sTmp[0])) == 'Y');
  eWaitBetweenHalvesOfTtureRead->setText(
      ini.readString("Timings", "Tture Conversion Allowance", "1000"));
  eSecsBtwReads->setText(ini.readString("Timings", "Secs Between Reads", "1"));
  // Beyond the six keys the program writes: kept in the file as it is when it is saved.
  readingLog_.configure(ini.readString("Log", "CSV File", ""), folderOf(settingsPlace_.file));
}

std::string Tqtm614f1::saveSettings() {
  // The per-user folder is made at the first save; a failure there is the save's failure.
  if (!settingsPlace_.folderToMake.empty()) {
    if (auto failure = qtm614::makeFolders(settingsPlace_.folderToMake)) return *failure;
  }
  qtm614::IniFile ini(settingsPlace_.file, settingsPlace_.startFrom);
  sTmp = cbShowRawValues->isChecked() ? "Yes" : "No";
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } entries[] = {
      {"Port", "Number", ePortNum->text()},
      {"Port", "AdapterType", eAdapterType->text()},
      {"Chip", "ID-Chip A", eChipID0->text()},
      {"Timings", "Tture Conversion Allowance", eWaitBetweenHalvesOfTtureRead->text()},
      {"Timings", "Secs Between Reads", eSecsBtwReads->text()},
      {"View", "Show Raw Values", sTmp},
  };
  // The six writes build the new text; it reaches the disk in one replacement.
  for (const auto& entry : entries) ini.setString(entry.section, entry.key, entry.value);
  if (auto error = ini.save()) return error->message();
  return {};
}
