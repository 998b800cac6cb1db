// Windows: the simulated networks (type 0) are ours; port type 5 goes to the vendor's library
// where it is installed and to our DS2480B driver on COMn where it is not; our DS2480B driver is
// always type 105; every other type goes to the vendor's library.

#include "platform/tmex/adapter_table.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_descriptor.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/adapters/vendor/vendor_descriptor.h"
#include "platform/tmex/adapters/vendor/vendor_library.h"
#include "platform/tmex/adapters/vendor/vendor_port.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/serial_path.h"

namespace qtm614::tmex {
namespace {

PortOpening openVendorOrDs2480b(const PortRequest& request) {
  const vendor::LoadResult load = vendor::loadVendorLibrary();
  if (load.library != nullptr) return vendor::openVendorPort(request);
  // Installed but unusable is worth a word; not installed at all is the usual case here.
  if (load.installed) reportDiagnostic("vendor.library", load.reason);
  static const PortFactory ours = composedPortFactory(&ds2480b::openDs2480bBusMaster);
  return ours(request);
}

const AdapterDescriptor& vendorOrDs2480bAdapter() {
  static const AdapterDescriptor descriptor = [] {
    AdapterDescriptor d;
    d.portType = kDs2480bPortType;
    d.name = "DS2480B serial adapters, through the vendor's drivers where installed";
    d.numbers = kSerialPortNumbers;
    d.port = &openVendorOrDs2480b;
    d.devicePath = &standardSerialPath;
    d.takesDevicePath = true;
    return d;
  }();
  return descriptor;
}

}  // namespace

std::span<const AdapterDescriptor* const> systemAdapterTable() {
  static const AdapterDescriptor* const table[] = {
      &simulated::simulatedAdapter(),
      &vendorOrDs2480bAdapter(),
      &ds2480b::ownDs2480bAdapter(),
  };
  return table;
}

const AdapterDescriptor* systemFallbackAdapter() { return &vendor::vendorAdapter(); }

}  // namespace qtm614::tmex
