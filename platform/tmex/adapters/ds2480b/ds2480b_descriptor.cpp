#include "platform/tmex/adapters/ds2480b/ds2480b_descriptor.h"

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/serial_path.h"

namespace qtm614::ds2480b {
namespace {

tmex::AdapterDescriptor describe(std::int16_t portType, std::string_view name) {
  tmex::AdapterDescriptor d;
  d.portType = portType;
  d.name = name;
  d.numbers = tmex::kSerialPortNumbers;
  d.busMaster = &openDs2480bBusMaster;
  d.devicePath = &tmex::standardSerialPath;
  d.takesDevicePath = true;
  return d;
}

}  // namespace

const tmex::AdapterDescriptor& ds2480bAdapter() {
  static const tmex::AdapterDescriptor descriptor =
      describe(tmex::kDs2480bPortType, "DS2480B serial adapters");
  return descriptor;
}

const tmex::AdapterDescriptor& ownDs2480bAdapter() {
  static const tmex::AdapterDescriptor descriptor =
      describe(tmex::kOurDs2480bPortType, "DS2480B serial adapters, always through this driver");
  return descriptor;
}

}  // namespace qtm614::ds2480b
