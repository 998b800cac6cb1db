// The main window's construction: the controls from the stored layout, the window's place and
// the two timers, which the layout cannot hold.

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/qtm614u1.h"
#include "platform/gui/memo.h"
#include "ui_qtm614u1.h"

Tqtm614f1* qtm614f1 = nullptr;

namespace {

constexpr int kTiWaitTimerDefaultMs = 1000;
constexpr int kTiReadRepeatedlyLayoutMs = 3000;
constexpr int kWindowFontPx = 10;
constexpr int kBoldFontPx = 14;  // 16 pixels from ascent to descent, the labels' height

// The layout was drawn for an 8-point sans-serif face and, in the two bold labels, the 16-pixel
// System face. Narrow faces of those heights stand in where those are missing.
QFont layoutFont(const QString& family, int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({family, QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Sans Serif")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// Labels and the check box size themselves to their text, as in the layout's own toolkit, so a
// face that runs wider than the layout's lengthens them (up to the window's edge) instead of
// cutting their text.
void fitToText(const QWidget& window) {
  QList<QWidget*> sized;
  for (QLabel* label : window.findChildren<QLabel*>()) sized.append(label);
  for (QCheckBox* box : window.findChildren<QCheckBox*>()) sized.append(box);
  for (QWidget* widget : sized) {
    const int textWidth = std::min(widget->sizeHint().width(), window.width() - widget->x());
    if (textWidth > widget->width()) widget->resize(textWidth, widget->height());
  }
}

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
  setFont(layoutFont(QStringLiteral("MS Sans Serif"), kWindowFontPx, false));
  for (QLabel* bold : {laBadFlaw, laBadFlaw1}) {
    bold->setFont(layoutFont(QStringLiteral("System"), kBoldFontPx, true));
  }
  fitToText(*this);
  // The cycle count grows; its label reaches to the window's right edge.
  laCycles->resize(width() - laCycles->x(), laCycles->height());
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
