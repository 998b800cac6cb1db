// The main window's stored layout, row by row in creation order, and the handlers it binds by
// name.

#include "app/qtm614u1.h"

// Null until ProgramWindows has it filled through createForm, and null again after the window's
// destructor, so code running outside that span must test it.
Tqtm614f1* qtm614f1 = nullptr;

namespace {

using qtm614::ControlKind;
using qtm614::FontKind;
using qtm614::LayoutRow;
using qtm614::ScrollBars;

// WaitABit times the conversion by counting naps, not with this timer. The timer's row says
// enabled, but FormCreate turns it off.
constexpr int kTiWaitTimerDefaultMs = 1000;  // never enabled; the layout sets no interval
// Three seconds, as a starting value only: the gap the user types is kept in seconds in
// wSecsBtwReads.
constexpr int kTiReadRepeatedlyLayoutMs = 3000;

// Names and handler strings are matched as text at run time, so renaming one here also means
// changing the lookup in the constructor or the key in handlers(); the compiler notices nothing.
// Bounds read left, top, width, height: the take-one button spans 8 to 176, the toggle 184 to 344,
// and Quit starts at 352, leaving gaps of 8. Tab orders run from 0 to 12 without repeats; labels
// and timers have none.
constexpr LayoutRow kRows[] = {
    {.name = "buQuit",
     .kind = ControlKind::Button,
     .text = "Quit",
     .bounds = {352, 119, 75, 25},
     .tabOrder = 0,
     .handler = "buQuitClick"},
    {.name = "buTakeTture",
     .kind = ControlKind::Button,
     .text = "Take One  Tture Reading",
     .bounds = {8, 119, 168, 25},
     .tabOrder = 1,
     .handler = "buTakeTtureClick"},
    {.name = "meMsgs",
     .kind = ControlKind::Memo,
     .text = "meMsgs",
     .bounds = {9, 410, 439, 88},
     .tabOrder = 2,
     .scrollBars = ScrollBars::Both},
    {.name = "laDebug",
     .kind = ControlKind::Label,
     .text = "laDebug",
     .bounds = {10, 155, 232, 13}},
    {.name = "laTutsURL",
     .kind = ControlKind::Label,
     .text = "How to use QTM614: README.md in its source folder",
     .bounds = {19, 10, 287, 13},
     .autoSize = true},
    {.name = "laThreeConstTweak",
     .kind = ControlKind::Label,
     .text = "Set Adapter type, port and chip ID to read temperatures",
     .bounds = {11, 99, 273, 13},
     .autoSize = true},
    {.name = "eAdapterType",
     .kind = ControlKind::EditBox,
     .text = "eAdapterType",
     .bounds = {88, 184, 40, 21},
     .tabOrder = 3,
     .handler = "eAdapterTypeChange"},
    {.name = "ePortNum",
     .kind = ControlKind::EditBox,
     .text = "ePortNum",
     .bounds = {216, 184, 40, 21},
     .tabOrder = 4,
     .handler = "ePortNumChange"},
    {.name = "laPortNum",
     .kind = ControlKind::Label,
     .text = "Port number",
     .bounds = {144, 188, 59, 13},
     .autoSize = true},
    {.name = "laAdapterType",
     .kind = ControlKind::Label,
     .text = "Adapter type",
     .bounds = {8, 188, 64, 13},
     .autoSize = true},
    {.name = "eChipID0",
     .kind = ControlKind::EditBox,
     .text = "eChipID0",
     .bounds = {144, 304, 248, 21},
     .tabOrder = 5,
     .handler = "eChipID0Change"},
    {.name = "laChipID0a",
     .kind = ControlKind::Label,
     .text = "Chip \"0\" ID",
     .bounds = {24, 304, 52, 13},
     .autoSize = true},
    {.name = "laChipID0b",
     .kind = ControlKind::Label,
     .text = "(Decimal points allowed)",
     .bounds = {24, 320, 115, 13},
     .autoSize = true},
    {.name = "buTmpTestThing",
     .kind = ControlKind::Button,
     .text = "buTmpTestThing",
     .bounds = {304, 147, 123, 25},
     .tabOrder = 6,
     .handler = "buTmpTestThingClick"},
    {.name = "meMsgsConcise",
     .kind = ControlKind::Memo,
     .text = "meMsgsConcise",
     .bounds = {8, 506, 442, 90},
     .tabOrder = 7,
     .scrollBars = ScrollBars::Both},
    {.name = "cbShowRawValues",
     .kind = ControlKind::CheckBox,
     .text = "Show Raw Values",
     .bounds = {10, 384, 102, 17},
     .tabOrder = 8,
     .autoSize = true},
    {.name = "eWaitBetweenHalvesOfTtureRead",
     .kind = ControlKind::EditBox,
     .text = "eWaitBetweenHalvesOfTtureRead",
     .bounds = {48, 217, 48, 21},
     .tabOrder = 9,
     .handler = "eWaitBetweenHalvesOfTtureReadChange"},
    {.name = "laWaitBetweenHalvesOfTtureRead",
     .kind = ControlKind::Label,
     .text = "TT R W",
     .bounds = {8, 218, 35, 13},
     .autoSize = true},
    {.name = "laWaitBetweenHalvesOfTtureRead1",
     .kind = ControlKind::Label,
     .text = "TT R W: Tture Read Wait Delay (800 marginal, 1600 rec'd)",
     .bounds = {8, 241, 280, 13},
     .autoSize = true},
    {.name = "buReadRepeatedlyToggle",
     .kind = ControlKind::Button,
     .text = "Read Tture Repeatedly",
     .bounds = {184, 119, 160, 25},
     .tabOrder = 10,
     .handler = "buReadRepeatedlyToggleClick"},
    {.name = "laBadFlaw",
     .kind = ControlKind::Label,
     .text = "Flaw: 'Frozen' while converting. But \"Quit\" (etc) processed",
     .bounds = {17, 41, 376, 16},
     .font = FontKind::BoldSystem16,
     .autoSize = true},
    {.name = "laBadFlaw1",
     .kind = ControlKind::Label,
     .text = "as soon as conversion done. And other apps run normally.",
     .bounds = {16, 64, 379, 16},
     .font = FontKind::BoldSystem16,
     .autoSize = true},
    {.name = "laCycles",
     .kind = ControlKind::Label,
     .text = "laCycles",
     .bounds = {304, 99, 39, 13},
     .autoSize = true},
    {.name = "laEWaitBetweenMsg",
     .kind = ControlKind::Label,
     .text = "<< This edit box behaves differently from most. Won't accect a low number",
     .bounds = {96, 221, 364, 13},
     .autoSize = true},
    {.name = "eSecsBtwReads",
     .kind = ControlKind::EditBox,
     .text = "eSecsBtwReads",
     .bounds = {9, 264, 48, 21},
     .tabOrder = 11,
     .handler = "eSecsBtwReadsChange"},
    {.name = "laESecsBtwReads",
     .kind = ControlKind::Label,
     .text = "<< Seconds between readings in \"Do Repeatedly\"",
     .bounds = {63, 268, 241, 13},
     .autoSize = true},
    {.name = "buTryGetGoing",
     .kind = ControlKind::Button,
     .text = "< < < Try these settings",
     .bounds = {272, 182, 152, 25},
     .tabOrder = 12,
     .handler = "buTryGetGoingClick"},
    {.name = "tiWaitTimer",
     .kind = ControlKind::Timer,
     .intervalMs = kTiWaitTimerDefaultMs,
     .enabled = true,
     .handler = "tiWaitTimerTimer"},
    {.name = "tiReadRepeatedly",
     .kind = ControlKind::Timer,
     .intervalMs = kTiReadRepeatedlyLayoutMs,
     .enabled = true,
     .handler = "tiReadRepeatedlyTimer"},
};

}  // namespace

// The caption is a placeholder that FormCreate replaces with one carrying vers. The three event
// names must be keys in handlers(), FormClose in its close table. The lowest control,
// meMsgsConcise, ends at 506 + 90 = 596 of the height of 609, so a control added below it needs a
// taller form.
const qtm614::FormLayout kTqtm614f1Layout{.name = "qtm614f1",
                                          .caption = "qtm614f1",
                                          .bounds = {7, 114, 469, 609},
                                          .onCreate = "FormCreate",
                                          .onActivate = "FormActivate",
                                          .onClose = "FormClose",
                                          .rows = kRows};

// A new handler needs its string in the layout, its method in the class and an entry here. The
// closures hold a bare this, so the table must not be used after the window is destroyed.
qtm614::HandlerTable Tqtm614f1::handlers() {
  // The inner lambda copies this and the member pointer, so it stays usable after on goes out of
  // scope. It fits only methods without arguments; FormClose takes a CloseAction by reference and
  // is bound separately.
  auto on = [this](void (Tqtm614f1::*method)()) { return [this, method] { (this->*method)(); }; };
  return {.events = {{"buQuitClick", on(&Tqtm614f1::buQuitClick)},
                     {"buReadRepeatedlyToggleClick", on(&Tqtm614f1::buReadRepeatedlyToggleClick)},
                     {"buTakeTtureClick", on(&Tqtm614f1::buTakeTtureClick)},
                     {"buTmpTestThingClick", on(&Tqtm614f1::buTmpTestThingClick)},
                     {"buTryGetGoingClick", on(&Tqtm614f1::buTryGetGoingClick)},
                     {"eAdapterTypeChange", on(&Tqtm614f1::eAdapterTypeChange)},
                     {"eChipID0Change", on(&Tqtm614f1::eChipID0Change)},
                     {"ePortNumChange", on(&Tqtm614f1::ePortNumChange)},
                     {"eSecsBtwReadsChange", on(&Tqtm614f1::eSecsBtwReadsChange)},
                     {"eWaitBetweenHalvesOfTtureReadChange",
                      on(&Tqtm614f1::eWaitBetweenHalvesOfTtureReadChange)},
                     {"FormActivate", on(&Tqtm614f1::FormActivate)},
                     {"FormCreate", on(&Tqtm614f1::FormCreate)},
                     {"tiReadRepeatedlyTimer", on(&Tqtm614f1::tiReadRepeatedlyTimer)},
                     {"tiWaitTimerTimer", on(&Tqtm614f1::tiWaitTimerTimer)}},
          .close = {{"FormClose", [this](qtm614::CloseAction& action) { FormClose(action); }}}};
}

Tqtm614f1::Tqtm614f1() : qtm614::Form(kTqtm614f1Layout) {
  // Has to precede the lookups, since the controls are made here. The control pointers are null
  // until the lines below have run, so no bound handler may fire before then: FormCreate, for one,
  // uses tiWaitTimer without a null test.
  buildOrAbort(handlers());
  // Each lookup gives a row's name and the class for its kind, so changing a ControlKind in kRows
  // means changing the type here. A control without a lookup leaves its member null. The window
  // owns the controls: never delete through these pointers.
  buQuit = &control<qtm614::Button>("buQuit");
  buTakeTture = &control<qtm614::Button>("buTakeTture");
  buTmpTestThing = &control<qtm614::Button>("buTmpTestThing");
  // Its caption doubles as state: while it reads kBuLableReadRepeatedlyTurnOff, a change of
  // adapter type or port first runs the toggle's click handler, then disables both reading
  // buttons.
  buReadRepeatedlyToggle = &control<qtm614::Button>("buReadRepeatedlyToggle");
  buTryGetGoing = &control<qtm614::Button>("buTryGetGoing");
  // Read only after the conversion wait, which pumps messages, so ticking it while the chip
  // converts still affects the reading in progress.
  cbShowRawValues = &control<qtm614::CheckBox>("cbShowRawValues");
  eChipID0 = &control<qtm614::EditBox>("eChipID0");
  eAdapterType = &control<qtm614::EditBox>("eAdapterType");
  eWaitBetweenHalvesOfTtureRead = &control<qtm614::EditBox>("eWaitBetweenHalvesOfTtureRead");
  ePortNum = &control<qtm614::EditBox>("ePortNum");
  eSecsBtwReads = &control<qtm614::EditBox>("eSecsBtwReads");
  laBadFlaw = &control<qtm614::Label>("laBadFlaw");
  laBadFlaw1 = &control<qtm614::Label>("laBadFlaw1");
  laEWaitBetweenMsg = &control<qtm614::Label>("laEWaitBetweenMsg");
  laCycles = &control<qtm614::Label>("laCycles");
  laChipID0b = &control<qtm614::Label>("laChipID0b");
  laESecsBtwReads = &control<qtm614::Label>("laESecsBtwReads");
  laPortNum = &control<qtm614::Label>("laPortNum");
  laChipID0a = &control<qtm614::Label>("laChipID0a");
  laAdapterType = &control<qtm614::Label>("laAdapterType");
  laWaitBetweenHalvesOfTtureRead = &control<qtm614::Label>("laWaitBetweenHalvesOfTtureRead");
  laThreeConstTweak = &control<qtm614::Label>("laThreeConstTweak");
  laTutsURL = &control<qtm614::Label>("laTutsURL");
  laDebug = &control<qtm614::Label>("laDebug");
  laWaitBetweenHalvesOfTtureRead1 = &control<qtm614::Label>("laWaitBetweenHalvesOfTtureRead1");
  meMsgsConcise = &control<qtm614::Memo>("meMsgsConcise");
  meMsgs = &control<qtm614::Memo>("meMsgs");
  // FormClose disables this timer before ending the session, so that no tick asks for a reading
  // while its boxes are open.
  tiReadRepeatedly = &control<qtm614::Timer>("tiReadRepeatedly");
  tiWaitTimer = &control<qtm614::Timer>("tiWaitTimer");
}

// This body runs before the base classes are destroyed, so neither global points at a
// half-destroyed window. Each is cleared only if it refers to this window, leaving a pointer to
// another one alone.
Tqtm614f1::~Tqtm614f1() {
  if (qtm614f1 == this) qtm614f1 = nullptr;
  // The comparison converts this to its OneWireWindowFields part, whose address can differ from
  // the window's because Form is the first base. Left set, the pointer would have the 1-Wire layer
  // read chip IDs and the session handle from a destroyed object.
  if (pOneWireWindowFields == this) pOneWireWindowFields = nullptr;
}
