#pragma once
// The readings window: one memo that collects a line per reading, the newest at the top.

#include "platform/gui/form.h"
#include "platform/gui/memo.h"

// The readings window's stored layout.
extern const qtm614::FormLayout kTReadingsF1Layout;

class TReadingsF1 : public qtm614::Form {
 public:
  TReadingsF1();

  qtm614::Memo* meReadings = nullptr;

  void FormCreate();
};

// The one readings window.
extern TReadingsF1* ReadingsF1;
