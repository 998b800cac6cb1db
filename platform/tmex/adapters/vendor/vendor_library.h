#pragma once
// Loading the vendor's library: from the system folder only (LOAD_LIBRARY_SEARCH_SYSTEM32), never
// the program's folder or the current one, where a planted DLL would be picked up. Loaded at the
// first session start that needs it and kept for the run; a failed load is tried again at the
// next session start, so the drivers can be installed while the program runs.

#include <string>

#include "platform/tmex/adapters/vendor/vendor_api.h"

namespace qtm614::vendor {

inline constexpr wchar_t kLibraryName[] = L"IBFS32.DLL";

struct LoadResult {
  const VendorLibrary* library = nullptr;  // null when it cannot be used
  bool installed = false;                  // the DLL itself was found (perhaps without an entry)
  std::string reason;                      // why it cannot be used
};

LoadResult loadVendorLibrary();

}  // namespace qtm614::vendor
