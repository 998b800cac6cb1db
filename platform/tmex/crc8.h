#pragma once
// The 1-Wire CRC-8: x^8 + x^5 + x^4 + 1, bits taken least significant first (reflected 8Ch),
// initial value 0, no final inversion. A sequence followed by its own CRC gives 0.

#include <array>
#include <cstdint>
#include <span>

namespace qtm614::tmex {

namespace crc8_detail {
constexpr std::array<std::uint8_t, 256> makeTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0x8CU : crc >> 1;
    table[i] = static_cast<std::uint8_t>(crc);
  }
  return table;
}
inline constexpr std::array<std::uint8_t, 256> kTable = makeTable();
}  // namespace crc8_detail

constexpr std::uint8_t crc8Update(std::uint8_t crc, std::uint8_t byte) {
  return crc8_detail::kTable[static_cast<std::uint8_t>(crc ^ byte)];
}

constexpr std::uint8_t crc8(std::span<const std::uint8_t> bytes) {
  std::uint8_t crc = 0;
  for (const std::uint8_t b : bytes) crc = crc8Update(crc, b);
  return crc;
}

}  // namespace qtm614::tmex
