/*
 * Words a failed open by its Windows error code, naming the port as the user knows it and adding
 * the system's text.
 */
#include <windows.h>

#include "platform/tmex/adapters/ds2480b/open_failure_text.h"

namespace qtm614::ds2480b {

std::string openFailureText(const std::string& path, int error, const std::string& reason) {
  // The driver opens \\.\COMn; the person knows the port as COMn.
  const std::string device = R"(\\.\)";
  // rfind from position 0 matches only a leading prefix: \\.\COM12 becomes COM12, while COM3 stays
  // as it is.
  const std::string port = path.rfind(device, 0) == 0 ? path.substr(device.size()) : path;
  std::string advice;
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      advice = port + " does not exist on this computer; Device Manager lists the ports";
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      advice = "another program is using " + port;
      break;
    default:
      break;
  }
  const std::string opening = "cannot open " + port + ": ";
  // Without advice the system's text stands alone, with no parentheses.
  return advice.empty() ? opening + reason : opening + advice + " (" + reason + ")";
}

}  // namespace qtm614::ds2480b
