/*
 * Builds the fallback registry entry once, on first call; it supplies a whole port driver through
 * openVendorPort, where the simulated adapter supplies a bus master.
 */
#include "platform/tmex/adapters/vendor/vendor_descriptor.h"

#include "platform/tmex/adapters/vendor/vendor_port.h"

namespace qtm614::vendor {

const tmex::AdapterDescriptor& vendorAdapter() {
  static const tmex::AdapterDescriptor descriptor = [] {
    tmex::AdapterDescriptor d;
    d.portType = -1;
    d.name = "the vendor's 1-Wire drivers (IBFS32.DLL)";
    d.numbers = "the vendor's port number (for serial adapters n = COMn)";
    d.port = &openVendorPort;
    return d;
  }();
  return descriptor;
}

}  // namespace qtm614::vendor
