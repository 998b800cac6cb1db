// The settings file beside the executable: loaded into the controls at creation (each write into
// an edit box runs its change handler), written back from the controls at closing.

#include <cctype>

#include "app/qtm614u1.h"
#include "platform/gui/executable_folder.h"
#include "platform/inifile/ini_file.h"
#include "platform/msgbox/message_box.h"

namespace {

std::string settingsPath() { return qtm614::executableFolder() + kIniFileName; }

}  // namespace

void Tqtm614f1::loadSettings() {
  const qtm614::IniFile ini(settingsPath());
  if (const auto& error = ini.loadError()) {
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
}

std::string Tqtm614f1::saveSettings() {
  qtm614::IniFile ini(settingsPath());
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
