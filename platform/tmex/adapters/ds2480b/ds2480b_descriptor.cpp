/*
 * Builds the port type's descriptor once, on the first call, and hands out the same static object
 * afterwards, so the adapter tables can store its address.
 */
#include "platform/tmex/adapters/ds2480b/ds2480b_descriptor.h"

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/serial_path.h"

namespace qtm614::ds2480b {

const tmex::AdapterDescriptor& ds2480bAdapter() {
  static const tmex::AdapterDescriptor descriptor = [] {
    tmex::AdapterDescriptor d;
    d.portType = tmex::kDs2480bPortType;
    d.name = "DS2480B serial adapters";
    d.numbers = tmex::kSerialPortNumbers;
    // With port left empty, the core composes the entry points over this factory.
    d.busMaster = &openDs2480bBusMaster;
    d.devicePath = &tmex::standardSerialPath;
    d.takesDevicePath = true;
    return d;
  }();
  return descriptor;
}

}  // namespace qtm614::ds2480b
