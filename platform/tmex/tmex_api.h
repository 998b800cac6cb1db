#pragma once
// The eight entry points of the driver library, with the signatures of the vendor's library that
// it stands in for. Results and error codes: result_codes.h and README.md.

#include <cstdint>

std::int32_t TMExtendedStartSession(std::int16_t portNum, std::int16_t portType, void* options);
std::int16_t TMSetup(std::int32_t session);
std::int16_t TMRom(std::int32_t session, void* stateBuffer, std::int16_t* romBuffer);
std::int16_t TMStrongAccess(std::int32_t session, void* stateBuffer);
std::int16_t TMAccess(std::int32_t session, void* stateBuffer);
std::int16_t TMTouchByte(std::int32_t session, std::int16_t byte);
std::int16_t TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level,
                            std::int16_t prime);
std::int16_t TMEndSession(std::int32_t session);
