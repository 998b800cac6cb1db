// GCC 12 takes the inlined copy of an insert at the front of a string for an overlapping
// memcpy (-Wrestrict); cmake/qtm614.cmake keeps that warning off for GCC 12.

#include <string>

std::string prependZero(std::string text) {
  text.insert(0, "0");
  return text;
}
