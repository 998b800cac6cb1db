#pragma once
// Read Scratchpad through the entry points, on the chip a session has just addressed: TMTouchByte
// BEh, then nine TMTouchByte FFh, every answer as the entry point gave it.

#include <array>
#include <cstdint>

namespace qtm614::testing {

struct ScratchpadAnswers {
  std::int16_t command = 0;  // the answer to BEh
  std::array<std::int16_t, 9> answers{};
  // The low bytes of the nine answers.
  std::array<std::uint8_t, 9> bytes() const;
};

ScratchpadAnswers readScratchpad(std::int32_t session);

}  // namespace qtm614::testing
