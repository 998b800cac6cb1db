// The main window's construction: the controls from the stored layout, the window's place and
// the two timers, which the layout cannot hold.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/qtm614u1.h"
#include "platform/gui/memo.h"
#include "ui_qtm614u1.h"

Tqtm614f1* qtm614f1 = nullptr;

namespace {

constexpr int kTiWaitTimerDefaultMs = 1000;
constexpr int kTiReadRepeatedlyLayoutMs = 3000;

}  // namespace

Tqtm614f1::Tqtm614f1() {
  Ui::Tqtm614f1 layout;
  layout.setupUi(this);
  buQuit = layout.buQuit;
  buTakeTture = layout.buTakeTture;
  buTmpTestThing = layout.buTmpTestThing;
  buReadRepeatedlyToggle = layout.buReadRepeatedlyToggle;
  buTryGetGoing = layout.buTryGetGoing;
  cbShowRawValues = layout.cbShowRawValues;
  eChipID0 = layout.eChipID0;
  eAdapterType = layout.eAdapterType;
  eWaitBetweenHalvesOfTtureRead = layout.eWaitBetweenHalvesOfTtureRead;
  ePortNum = layout.ePortNum;
  eSecsBtwReads = layout.eSecsBtwReads;
  laBadFlaw = layout.laBadFlaw;
  laBadFlaw1 = layout.laBadFlaw1;
  laEWaitBetweenMsg = layout.laEWaitBetweenMsg;
  laCycles = layout.laCycles;
  laChipID0b = layout.laChipID0b;
  laESecsBtwReads = layout.laESecsBtwReads;
  laPortNum = layout.laPortNum;
  laChipID0a = layout.laChipID0a;
  laAdapterType = layout.laAdapterType;
  laWaitBetweenHalvesOfTtureRead = layout.laWaitBetweenHalvesOfTtureRead;
  laThreeConstTweak = layout.laThreeConstTweak;
  laTutsURL = layout.laTutsURL;
  laDebug = layout.laDebug;
  laWaitBetweenHalvesOfTtureRead1 = layout.laWaitBetweenHalvesOfTtureRead1;
  meMsgsConcise = layout.meMsgsConcise;
  meMsgs = layout.meMsgs;
  move(7, 114);

  // Both timers are on in the layout; FormCreate turns them off.
  tiWaitTimer.setInterval(kTiWaitTimerDefaultMs);
  tiReadRepeatedly.setInterval(kTiReadRepeatedlyLayoutMs);
  connect(&tiWaitTimer, &QTimer::timeout, this, &Tqtm614f1::tiWaitTimerTimer);
  connect(&tiReadRepeatedly, &QTimer::timeout, this, &Tqtm614f1::tiReadRepeatedlyTimer);
  tiWaitTimer.start();
  tiReadRepeatedly.start();
}

Tqtm614f1::~Tqtm614f1() {
  if (qtm614f1 == this) qtm614f1 = nullptr;
  if (pMainWindowState == this) pMainWindowState = nullptr;
}
