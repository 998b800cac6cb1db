/*
 * Loads the vendor's DLL and resolves its entry points into a table of function pointers. Success
 * is remembered in function statics, and later calls return the same table without touching the
 * loader. A failure stores nothing and returns a reason instead.
 */
#include "platform/tmex/adapters/vendor/vendor_library.h"

#include <windows.h>

#include "platform/winapi/error_text.h"

namespace qtm614::vendor {
namespace {

// Keeps only the first missing name, so binding can run through the whole list and be judged once
// at the end.
template <class Fn>
bool bindEntryPoint(HMODULE module, const char* name, Fn& target, std::string& missing) {
  target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (target == nullptr && missing.empty()) missing = name;
  return target != nullptr;
}

}  // namespace

LoadResult loadVendorLibrary() {
  static VendorLibrary loaded;
  static bool ready = false;
  if (ready) return {&loaded, true, {}};

  const HMODULE module = LoadLibraryExW(kLibraryName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    // Read at once, before another call can overwrite the thread's last error. Anything but
    // ERROR_MOD_NOT_FOUND counts as installed, for example a DLL of the wrong bitness.
    const DWORD error = GetLastError();
    return {nullptr, error != ERROR_MOD_NOT_FOUND,
            "IBFS32.DLL, the 1-Wire drivers' library, cannot be loaded from the system folder: " +
                winapi::errorText(error)};
  }
  // Filled locally and copied to the static only when complete, so a partly bound table never gets
  // out.
  VendorLibrary library;
  std::string missing;
  bindEntryPoint(module, "TMExtendedStartSession", library.startSession, missing);
  bindEntryPoint(module, "TMSetup", library.setup, missing);
  bindEntryPoint(module, "TMRom", library.rom, missing);
  bindEntryPoint(module, "TMStrongAccess", library.strongAccess, missing);
  bindEntryPoint(module, "TMAccess", library.access, missing);
  bindEntryPoint(module, "TMTouchByte", library.touchByte, missing);
  bindEntryPoint(module, "TMOneWireLevel", library.oneWireLevel, missing);
  bindEntryPoint(module, "TMEndSession", library.endSession, missing);
  if (!missing.empty()) {
    // The pointers bound so far die with the module. On success it is never freed, which keeps the
    // returned table valid.
    FreeLibrary(module);
    return {nullptr, true,
            "IBFS32.DLL, the 1-Wire drivers' library, has no entry point " + missing};
  }
  loaded = library;
  ready = true;
  return {&loaded, true, {}};
}

}  // namespace qtm614::vendor
