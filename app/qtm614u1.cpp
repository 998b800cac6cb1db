// The main window's creation and closing, and its two plain buttons.

#include "app/qtm614u1.h"

#include "onewire/ibtmexpw.h"
#include "platform/gui/application.h"
#include "platform/gui/save_failed_box.h"
#include "platform/msgbox/message_box.h"

void Tqtm614f1::FormCreate() {
  qtm614::setApplicationTitle("QTM614");
  setCaption(std::string("QTM614- 1-Wire demostration. Version: ") + vers);
  tiWaitTimer->setEnabled(false);
  tiReadRepeatedly->setEnabled(false);
  boReadingRepeatedly = false;
  liCycles = 0;
  liEvents = 0;
  loadSettings();
}

void Tqtm614f1::FormClose(qtm614::CloseAction& CloseAction) {
  (void)CloseAction;  // left as it is: closing the main window ends the application
  closingBegun = true;
  tiReadRepeatedly->setEnabled(false);
  if (boSessionValid) siTmp = TMEndSession(liSessHdl);
  if (!settingsUnreadable_) {
    for (std::string failure = saveSettings(); !failure.empty(); failure = saveSettings()) {
      const std::string question = "The settings could not be saved to " + failure +
                                   ".\rTry again, or close without saving?";
      // Closing without saving ends the close sequence here, without the closing box.
      if (qtm614::askAfterFailedSave(question) == qtm614::SaveFailedChoice::CloseWithoutSaving) {
        return;
      }
    }
  }
  qtm614::showMessage("(Tmp for debugging) \"FormClose\" executed.");
}

void Tqtm614f1::buQuitClick() { close(); }

void Tqtm614f1::buTmpTestThingClick() {
  qtm614::showMessage("Does nothing at moment... 28 Aug 16, 12:04... could be re-purposed.");
}
