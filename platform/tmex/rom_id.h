#pragma once
// A 64-bit ROM ID held in one integer: byte k of the ROM (byte 0 the family code, which travels
// first; byte 7 the CRC) is bits 8k..8k+7, so ROM bit n on the wire is bit n of the value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tmex/crc8.h"

namespace qtm614::tmex {

using RomId = std::uint64_t;

constexpr std::uint8_t romByte(RomId rom, int k) {
  return static_cast<std::uint8_t>((rom >> (8 * k)) & 0xFFU);
}

constexpr std::uint8_t romFamily(RomId rom) { return romByte(rom, 0); }

constexpr std::array<std::uint8_t, 8> romBytes(RomId rom) {
  std::array<std::uint8_t, 8> bytes{};
  for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k)] = romByte(rom, k);
  return bytes;
}

constexpr RomId romFromBytes(const std::array<std::uint8_t, 8>& bytes) {
  RomId rom = 0;
  for (int k = 7; k >= 0; --k) rom = (rom << 8) | bytes[static_cast<std::size_t>(k)];
  return rom;
}

// TMRom's buffer of eight words, ROM byte k in the low half of word k: a buffer whose first word
// is not zero loads its ROM into `loaded`; one whose first word is zero is given `loaded`.
inline void exchangeRomBuffer(RomId& loaded, std::int16_t* romBuffer) {
  if (romBuffer[0] != 0) {
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t k = 0; k < 8; ++k) bytes[k] = static_cast<std::uint8_t>(romBuffer[k] & 0xFF);
    loaded = romFromBytes(bytes);
  } else {
    for (int k = 0; k < 8; ++k) romBuffer[k] = romByte(loaded, k);
  }
}

// The CRC of bytes 0-6 is byte 7.
constexpr bool romCrcValid(RomId rom) {
  const std::array<std::uint8_t, 8> bytes = romBytes(rom);
  return crc8(std::span<const std::uint8_t>(bytes.data(), 7)) == bytes[7];
}

// Bytes 0-6 given (byte 7 ignored): the ROM ID with its CRC byte filled in.
constexpr RomId romWithCrc(RomId rom) {
  std::array<std::uint8_t, 8> bytes = romBytes(rom);
  bytes[7] = crc8(std::span<const std::uint8_t>(bytes.data(), 7));
  return romFromBytes(bytes);
}

// 16 upper-case hexadecimal digits, most significant byte (the CRC) first, family code last: the
// way the program's chip ID box takes it.
inline std::string romToHex(RomId rom) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(16, '0');
  for (int i = 0; i < 16; ++i)
    text[static_cast<std::size_t>(i)] = kDigits[(rom >> (60 - 4 * i)) & 0xFU];
  return text;
}

// The reverse of romToHex: exactly 16 hexadecimal digits, either letter case.
inline std::optional<RomId> romFromHex(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  RomId rom = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    rom = (rom << 4) | digit;
  }
  return rom;
}

}  // namespace qtm614::tmex
