#pragma once
// The eight entry points of the vendor's 32-bit library IBFS32.DLL as it exports them: plain
// names, stdcall, the session handle 32-bit signed, results and the other numbers 16-bit signed,
// the state buffer and the ROM buffer (eight 16-bit elements) as pointers. Declared here from the
// interface the program relies on, nothing taken from the vendor.

#include <cstdint>

#ifndef QTM614_VENDOR_CALL
#define QTM614_VENDOR_CALL __stdcall
#endif

namespace qtm614::vendor {

using StartSessionFn = std::int32_t(QTM614_VENDOR_CALL*)(std::int16_t portNum,
                                                         std::int16_t portType, void* options);
using SetupFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session);
using RomFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session, void* state,
                                                std::int16_t* rom);
using AccessFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session, void* state);
using TouchByteFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session, std::int16_t byte);
using OneWireLevelFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session,
                                                         std::int16_t operation, std::int16_t level,
                                                         std::int16_t prime);
using EndSessionFn = std::int16_t(QTM614_VENDOR_CALL*)(std::int32_t session);

struct VendorLibrary {
  StartSessionFn startSession = nullptr;
  SetupFn setup = nullptr;
  RomFn rom = nullptr;
  AccessFn strongAccess = nullptr;
  AccessFn access = nullptr;
  TouchByteFn touchByte = nullptr;
  OneWireLevelFn oneWireLevel = nullptr;
  EndSessionFn endSession = nullptr;
};

}  // namespace qtm614::vendor
