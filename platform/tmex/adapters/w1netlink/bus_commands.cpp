#include "platform/tmex/adapters/w1netlink/bus_commands.h"

namespace qtm614::w1netlink {
namespace {

bool slotOf(std::span<const std::uint8_t> bytes, std::size_t slot) {
  return ((bytes[slot / 8] >> (slot % 8)) & 1U) != 0;
}

}  // namespace

std::vector<std::uint8_t> forcedSearchBytes(tmex::RomId rom) {
  std::vector<std::uint8_t> bytes(1 + kForcedPassLength, 0);
  bytes[0] = kSearchRom;
  for (std::size_t n = 0; n < 64; ++n) {
    const bool bit = ((rom >> n) & 1U) != 0;
    const bool slots[3] = {true, true, bit};
    for (std::size_t s = 0; s < 3; ++s) {
      const std::size_t slot = 3 * n + s;
      if (slots[s]) bytes[1 + slot / 8] |= static_cast<std::uint8_t>(1U << (slot % 8));
    }
  }
  return bytes;
}

bool forcedSearchAnswered(tmex::RomId rom, std::span<const std::uint8_t> readBack) {
  const std::vector<std::uint8_t> sent = forcedSearchBytes(rom);
  if (readBack.size() != sent.size() || readBack[0] != kSearchRom) return false;
  const std::span<const std::uint8_t> pass = readBack.subspan(1);
  for (std::size_t n = 0; n < 64; ++n) {
    const bool bit = ((rom >> n) & 1U) != 0;
    const bool idBit = slotOf(pass, 3 * n);
    const bool complement = slotOf(pass, 3 * n + 1);
    const bool written = slotOf(pass, 3 * n + 2);
    // The chip puts its bit on the first read and the complement on the second; a chip with this
    // ROM holds the line low on one of them. A written 1 that reads 0 is a line held low.
    if (bit ? complement : idBit) return false;
    if (written != bit) return false;
  }
  return true;
}

}  // namespace qtm614::w1netlink
