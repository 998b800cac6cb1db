/*
 * Sends BEh and then nine FFh in order, keeping the 16-bit answers so that a negative one stays
 * recognisable until bytes() cuts it down.
 */
#include "tests/support/scratchpad_reading.h"

#include "platform/tmex/tmex_api.h"

namespace qtm614::testing {

std::array<std::uint8_t, 9> ScratchpadAnswers::bytes() const {
  std::array<std::uint8_t, 9> low{};
  for (std::size_t i = 0; i < low.size(); ++i) low[i] = static_cast<std::uint8_t>(answers[i]);
  return low;
}

ScratchpadAnswers readScratchpad(std::int32_t session) {
  ScratchpadAnswers pad;
  pad.command = TMTouchByte(session, 0xBE);
  for (std::int16_t& a : pad.answers) a = TMTouchByte(session, 0xFF);
  return pad;
}

}  // namespace qtm614::testing
