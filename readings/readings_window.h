#pragma once
// The readings window: one memo that collects a line per reading, the newest at the top.

#include "platform/gui/form.h"

namespace qtm614 {
class Memo;
}

class TReadingsF1 : public qtm614::Form {
  Q_OBJECT

 public:
  TReadingsF1();

  qtm614::Memo* meReadings = nullptr;

 public slots:
  void FormCreate();
};

// The one readings window.
extern TReadingsF1* ReadingsF1;
