/*
 * Describes the readings window as a layout with a single row and builds the window from it. The
 * constructor ties the handler name in the layout to the method, then looks up the memo by its
 * name, so the two spellings of each name must agree.
 */
#include "readings/readings_window.h"

TReadingsF1* ReadingsF1 = nullptr;

namespace {

using qtm614::ControlKind;
using qtm614::LayoutRow;

constexpr LayoutRow kRows[] = {
    {.name = "meReadings",
     .kind = ControlKind::Memo,
     .text = "meReadings",
     .bounds = {8, 8, 658, 297},
     .tabOrder = 0,
     .font = qtm614::FontKind::FixedPitch13,
     .scrollBars = qtm614::ScrollBars::Vertical,
     .anchors = qtm614::kAnchorsAll},
};

}  // namespace

// No border icons: a title bar without system menu, minimise, maximise or close button.
const qtm614::FormLayout kTReadingsF1Layout{.name = "ReadingsF1",
                                            .caption = "ReadingsF1",
                                            .bounds = {331, 20, 672, 314},
                                            .borderIcons = false,
                                            .onCreate = "FormCreate",
                                            .rows = kRows};

TReadingsF1::TReadingsF1() : qtm614::Form(kTReadingsF1Layout) {
  buildOrAbort({.events = {{"FormCreate", [this] { FormCreate(); }}}, .close = {}});
  meReadings = &control<qtm614::Memo>("meReadings");
}

void TReadingsF1::FormCreate() {
  // Replaces the layout's caption; the memo's layout text goes too, so that it never stands among
  // the readings.
  setCaption("Temperature readings from QTM614");
  meReadings->clearLines();
}
