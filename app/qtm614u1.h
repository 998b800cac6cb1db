#pragma once
// The main window: the settings, the two message panes, the reading buttons and all working state
// of the program. Its controls come from its stored layout (qtm614u1_layout.cpp), which also binds
// each control event to its handler by name.

#include <cstdint>
#include <string>

#include "app/reading_log.h"
#include "conversions/smallhelpers.h"
#include "onewire/main_window_state.h"
#include "platform/gui/form.h"
#include "platform/gui/memo.h"
#include "platform/gui/timer.h"

inline constexpr char vers[] = "29 Aug 16**B**";
inline constexpr char kIniFileName[] = "QTM614ini.txt";
inline constexpr char kBuLableReadRepeatedlyTurnOn[] = "Read Tture Repeatedly";
inline constexpr char kBuLableReadRepeatedlyTurnOff[] = "Stop Reading Repeatedly";
inline constexpr char kCyclesRoot[] = "Cycles done:";
inline constexpr std::uint16_t kMinWaitBetween = 800;
inline constexpr std::uint8_t kP2Neit = 0;
inline constexpr std::uint8_t kP2Conc = 1;
inline constexpr std::uint8_t kP2Verb = 2;
inline constexpr std::uint8_t kP2Both = 3;

// The main window's stored layout.
extern const qtm614::FormLayout kTqtm614f1Layout;

class Tqtm614f1 : public qtm614::Form, public MainWindowState {
 public:
  Tqtm614f1();
  ~Tqtm614f1() override;

  // Controls, made by the stored layout and owned by the window.
  qtm614::Button* buQuit = nullptr;
  qtm614::Button* buTakeTture = nullptr;
  qtm614::Button* buTmpTestThing = nullptr;
  qtm614::Button* buReadRepeatedlyToggle = nullptr;
  qtm614::Button* buTryGetGoing = nullptr;
  qtm614::CheckBox* cbShowRawValues = nullptr;
  qtm614::EditBox* eChipID0 = nullptr;
  qtm614::EditBox* eAdapterType = nullptr;
  qtm614::EditBox* eWaitBetweenHalvesOfTtureRead = nullptr;
  qtm614::EditBox* ePortNum = nullptr;
  qtm614::EditBox* eSecsBtwReads = nullptr;
  qtm614::Label* laBadFlaw = nullptr;
  qtm614::Label* laBadFlaw1 = nullptr;
  qtm614::Label* laEWaitBetweenMsg = nullptr;
  qtm614::Label* laCycles = nullptr;
  qtm614::Label* laChipID0b = nullptr;
  qtm614::Label* laESecsBtwReads = nullptr;
  qtm614::Label* laPortNum = nullptr;
  qtm614::Label* laChipID0a = nullptr;
  qtm614::Label* laAdapterType = nullptr;
  qtm614::Label* laWaitBetweenHalvesOfTtureRead = nullptr;
  qtm614::Label* laThreeConstTweak = nullptr;
  qtm614::Label* laTutsURL = nullptr;
  qtm614::Label* laDebug = nullptr;
  qtm614::Label* laWaitBetweenHalvesOfTtureRead1 = nullptr;
  qtm614::Memo* meMsgsConcise = nullptr;
  qtm614::Memo* meMsgs = nullptr;
  qtm614::Timer* tiReadRepeatedly = nullptr;
  qtm614::Timer* tiWaitTimer = nullptr;

  // The layout's handlers by name.
  void buQuitClick();
  void buReadRepeatedlyToggleClick();
  void buTakeTtureClick();
  void buTmpTestThingClick();
  void buTryGetGoingClick();
  void eAdapterTypeChange();
  void eChipID0Change();
  void ePortNumChange();
  void eSecsBtwReadsChange();
  void eWaitBetweenHalvesOfTtureReadChange();
  void FormActivate();
  void FormClose(qtm614::CloseAction& CloseAction);
  void FormCreate();
  void tiReadRepeatedlyTimer();
  void tiWaitTimerTimer();

  std::int32_t TakeTtureReading();
  void WaitABit(std::uint16_t wMs);
  void PostTwoStrings(std::uint8_t bSw, TudrTwoStrings udrTwoStrings_TmpL);
  void IncCylesAndRedisplay();
  bool boTryToStart(std::int32_t& liTmpL);
  void SwitchOptionsForReading(std::uint8_t bOneForOn_ZeroForOff);
  void DisplayTtureReading(std::int32_t liTmpL);
  void PostConcise(const std::string& sTmpL);

  // Set when FormClose begins; from then on nothing starts a reading or repetition.
  bool closingBegun = false;

 private:
  qtm614::HandlerTable handlers();
  void loadSettings();
  // Writes the settings file; returns the failure's text ("" on success).
  std::string saveSettings();

  // The settings file existed but could not be read: it is kept as it is at closing.
  bool settingsUnreadable_ = false;
  // The displayed readings' CSV file of the settings key [Log] "CSV File", when set.
  ReadingLog readingLog_;

  // --- Reading cycle, triggers and start-up: members of their own below this line. ---
  // Runs body as the one reading in progress, then a "< < < Try these settings" click deferred
  // during it. Does nothing inside another reading or once closing began.
  void RunAsOnlyReading(void (Tqtm614f1::*body)());
  // Count a cycle, pump once, take a reading and display it (the take-one click and each tick).
  void OneDisplayedReading();
  // The toggle's switching on: count a cycle, pump once, take a reading, start repetition.
  void SwitchRepetitionOn();
  bool boReadingInProgress_ = false;
  bool boTryGetGoingDeferred_ = false;
  bool boActivatedOnce_ = false;
  // --- End of reading cycle, triggers and start-up members. ---
};

// The one main window.
extern Tqtm614f1* qtm614f1;
