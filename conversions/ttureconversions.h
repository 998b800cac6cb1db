#pragma once
// Temperatures from the chip to the screen: scratchpad bytes to centi-kelvin, centi-kelvin to a
// Celsius text. Centi-kelvin is an unsigned 16-bit count of hundredths of a kelvin; 27315 is 0 °C.

#include <cstdint>
#include <string>

// The two temperature bytes of a family $28 or $10 scratchpad, as centi-kelvin. Any other family
// code gives 65534. Only the low 16 bits of the result are kept; nothing is clamped.
std::uint16_t wRawTtureToCentiK(std::uint8_t bTtureLo, std::uint8_t bTtureHi,
                                std::uint8_t bChipFam);

// A centi-kelvin value as degrees Celsius with exactly two decimals: "-0.06", "0.00", "125.00".
std::string sTtureCFrmCentiK(std::uint16_t wTture);
