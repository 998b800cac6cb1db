// The five settings boxes: each change of a box's text turns it into its working value.

#include "app/qtm614u1.h"
#include "platform/strtoint/str_to_int.h"

namespace {

// The box's text as an integer, keeping its low 16 bits; unconvertible text leaves the field.
template <class Field>
void parseLow16(const qtm614::EditBox* box, Field& field) {
  if (const auto value = qtm614::strToInt(box->text())) {
    field = static_cast<Field>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value)));
  }
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

void Tqtm614f1::eAdapterTypeChange() {
  if (buReadRepeatedlyToggle->caption() == kBuLableReadRepeatedlyTurnOff) {
    buReadRepeatedlyToggleClick();
  }
  SwitchOptionsForReading(0);
  parseLow16(eAdapterType, siAdapterType);
}

void Tqtm614f1::ePortNumChange() {
  if (buReadRepeatedlyToggle->caption() == kBuLableReadRepeatedlyTurnOff) {
    buReadRepeatedlyToggleClick();
  }
  SwitchOptionsForReading(0);
  parseLow16(ePortNum, siPortNum);
}

void Tqtm614f1::eChipID0Change() {
  boGoodChipID0 = true;
  sChipID[0] = eChipID0->text();
  std::string sTmpLMinusDecimals;
  for (char c : sChipID[0].str()) {
    if (c != '.') sTmpLMinusDecimals += c;
  }
  if (sTmpLMinusDecimals.size() != 16) {
    boGoodChipID0 = false;
  } else {
    for (char c : sTmpLMinusDecimals) {
      if (!isHexDigit(c)) boGoodChipID0 = false;
    }
  }
  sChipID[0] = sTmpLMinusDecimals;
}

void Tqtm614f1::eWaitBetweenHalvesOfTtureReadChange() {
  parseLow16(eWaitBetweenHalvesOfTtureRead, wWaitBetweenHalvesOfTtureRead);
  // The rewrite runs this handler once more, on "800".
  if (wWaitBetweenHalvesOfTtureRead < kMinWaitBetween) {
    eWaitBetweenHalvesOfTtureRead->setText(std::to_string(kMinWaitBetween));
  }
}

void Tqtm614f1::eSecsBtwReadsChange() {
  parseLow16(eSecsBtwReads, wSecsBtwReads);
  if (wSecsBtwReads < 1) {
    wSecsBtwReads = 1;
    eSecsBtwReads->setText("1");
  }
}

void Tqtm614f1::SwitchOptionsForReading(std::uint8_t bOneForOn_ZeroForOff) {
  const bool on = bOneForOn_ZeroForOff == 1;
  buTakeTture->setEnabled(on);
  buReadRepeatedlyToggle->setEnabled(on);
}
