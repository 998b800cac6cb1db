// Start-up and session control: the first activation opens the session and starts reading;
// "< < < Try these settings" opens a session again with the settings of the moment.

#include <cstdint>
#include <string>

#include "app/diagnostic_boxes.h"
#include "app/qtm614u1.h"
#include "onewire/tmex_support.h"
#include "platform/clock/clock.h"
#include "platform/msgbox/message_box.h"

void Tqtm614f1::FormActivate() {
  // First, because the start-up's boxes and message pumping activate the window again.
  if (boActivatedOnce_) return;
  boActivatedOnce_ = true;
  if (closingBegun) return;

  laCycles->setCaption("Cycles done:0");
  meMsgs->clearLines();
  meMsgsConcise->clearLines();
  boSessionValid = boTryToStart(liSessHdl);
  SwitchOptionsForReading(boSessionValid ? 1 : 0);
  const std::string sVersionL =
      "Version of Tmex_Support unit used in this is: " + sVerTmex_Support();
  meMsgs->insertLine(0, sVersionL);
  PostConcise(sVersionL);
  if (boSessionValid) {
    const std::int32_t liStartUpSessHdlL = liSessHdl;
    buTakeTtureClick();
    // A "< < < Try these settings" pressed during that reading ran at its end and replaced the
    // session: the start-up goes on only with the session it opened.
    if (liSessHdl == liStartUpSessHdlL && boSessionValid) buReadRepeatedlyToggleClick();
  }
}

bool Tqtm614f1::boTryToStart(std::int32_t& liTmpL) {
  udrTMExtenStrtSessPlusTMSetupTmp =
      udrTryTMExendedStartSessionPlusTMSetup(siPortNum, siAdapterType);
  // The library's reasons, now that its call has returned and before the program's own box.
  showPendingDiagnostics();
  const TudrTMExtenStrtSessPlusTMSetup R = udrTMExtenStrtSessPlusTMSetupTmp;
  const bool boResultL = R.boSessionValid;
  if (!boResultL) {
    // The box shows each carriage return as a line break: four lines.
    qtm614::showMessage("Encountered Error code: " + std::to_string(R.liSessHdl) + "\r" +
                        " Attempt to set up session failed." + "\r" +
                        "Concise message was: " + R.sMsgConcise + "\r" +
                        "Verbose message was: " + R.sMsgVerbose + " Clsing now.");
  }
  liTmpL = R.liSessHdl;
  udrTwoStrings_Tmp = udrTwoStrings_CodedTime(qtm614::localNow());
  udrTwoStrings_Tmp2.sPass0 = udrTwoStrings_Tmp.sPass0 + R.sMsgConcise;
  udrTwoStrings_Tmp2.sPass1 = udrTwoStrings_Tmp.sPass1 + R.sMsgVerbose;
  PostTwoStrings(kP2Both, udrTwoStrings_Tmp2);
  return boResultL;
}

void Tqtm614f1::buTryGetGoingClick() {
  // A new session must not replace the handle under a running reading: run once it has ended.
  if (boReadingInProgress_) {
    boTryGetGoingDeferred_ = true;
    return;
  }
  // The session has been ended by closing; a new one would never be ended.
  if (closingBegun) return;
  boStartParamsOkay = boTryToStart(liSessHdl);
  // Repetition never runs while its toggle is disabled: a failed try switches it off as the
  // toggle does, before both reading buttons are disabled.
  if (!boStartParamsOkay && boReadingRepeatedly) buReadRepeatedlyToggleClick();
  SwitchOptionsForReading(boStartParamsOkay ? 1 : 0);
  meMsgs->insertLine(0, "PortNum and/or AdapterType changed.");
}
