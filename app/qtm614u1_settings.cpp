// The settings file beside the executable: loaded into the controls at creation (each write into
// an edit box runs its change handler), written back from the controls at closing.

#include <cctype>

#include "app/qtm614u1.h"
#include "platform/gui/executable_folder.h"
#include "platform/inifile/ini_file.h"
#include "platform/msgbox/message_box.h"

namespace {

std::string settingsPath() { return qtm614::executableFolder() + kIniFileName; }

// The folder of the settings file, with its trailing separator.
std::string settingsFolder() {
  const std::string path = settingsPath();
  return path.substr(0, path.find_last_of("/\\") + 1);
}

void setBoxText(qtm614::EditBox* box, const std::string& text) { box->setText(text); }

std::string boxText(const qtm614::EditBox* box) { return box->text(); }

}  // namespace

void Tqtm614f1::loadSettings() {
  const qtm614::IniFile ini(settingsPath());
  if (const auto& error = ini.loadError()) {
    settingsUnreadable_ = true;
    qtm614::showMessage("The settings file " + error->path + " could not be read: " +
                        error->reason + ".\rThe default settings are used, and the file is " +
                        "left as it is when the program closes.");
  }
  setBoxText(ePortNum, ini.readString("Port", "Number", "99"));
  setBoxText(eAdapterType, ini.readString("Port", "AdapterType", "99"));
  setBoxText(eChipID0, ini.readString("Chip", "ID-Chip A", "1111.2222.3333.4444"));
  sTmp = ini.readString("View", "Show Raw Values", "Y");
  cbShowRawValues->setChecked(!sTmp.empty() &&
                              std::toupper(static_cast<unsigned char>(sTmp[0])) == 'Y');
  setBoxText(eWaitBetweenHalvesOfTtureRead,
             ini.readString("Timings", "Tture Conversion Allowance", "1000"));
  setBoxText(eSecsBtwReads, ini.readString("Timings", "Secs Between Reads", "1"));
  // Beyond the six keys the program writes: kept in the file as it is when it is saved.
  readingLog_.configure(ini.readString("Log", "CSV File", ""), settingsFolder());
}

std::string Tqtm614f1::saveSettings() {
  qtm614::IniFile ini(settingsPath());
  sTmp = cbShowRawValues->isChecked() ? "Yes" : "No";
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } entries[] = {
      {"Port", "Number", boxText(ePortNum)},
      {"Port", "AdapterType", boxText(eAdapterType)},
      {"Chip", "ID-Chip A", boxText(eChipID0)},
      {"Timings", "Tture Conversion Allowance", boxText(eWaitBetweenHalvesOfTtureRead)},
      {"Timings", "Secs Between Reads", boxText(eSecsBtwReads)},
      {"View", "Show Raw Values", sTmp},
  };
  // The six writes build the new text; it reaches the disk in one replacement.
  for (const auto& entry : entries) ini.setString(entry.section, entry.key, entry.value);
  if (auto error = ini.save()) return error->message();
  return {};
}
