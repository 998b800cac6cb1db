#pragma once
// What the 1-Wire layer reads of the main window, and nothing else: the chip IDs and the session
// handle. The window holds them as its own fields (its state inherits this struct); the program
// entry points pOneWireWindowFields at it, tests at a plain struct of their own.

#include <cstdint>

#include "onewire/short_string.h"

struct OneWireWindowFields {
  qtm614::ShortString<20> sChipID[2];
  std::int32_t liSessHdl = 0;
};

// Null until the program entry sets it: no chip ID, and session handle 0, which the library
// rejects.
extern OneWireWindowFields* pOneWireWindowFields;
