/*
 * Opens sessions in the vendor's library and forwards port calls to them. openVendorPort gets the
 * function table, starts a session and wraps its handle in a VendorPort, which adds that handle,
 * and where needed its own state buffer, to each call. A session closes through endSession or
 * released; destroying the object does not close it.
 */
#include "platform/tmex/adapters/vendor/vendor_port.h"

#include <memory>

#include "platform/tmex/adapters/vendor/vendor_library.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::vendor {
namespace {

// Room for the library's session state, well above what it is known to use.
constexpr std::size_t kStateBytes = 16384;

}  // namespace

// The table is held by reference and must outlive the port; loadVendorLibrary's static does. The
// buffer starts zeroed and is never resized, so its address stays the same for the whole session.
VendorPort::VendorPort(const VendorLibrary& library, std::int32_t theirSession)
    : library_(library), their_(theirSession), state_(kStateBytes) {}

std::int16_t VendorPort::setup() { return library_.setup(their_); }

std::int16_t VendorPort::rom(std::int16_t* romBuffer) {
  return library_.rom(their_, state_.data(), romBuffer);
}

std::int16_t VendorPort::strongAccess() { return library_.strongAccess(their_, state_.data()); }

std::int16_t VendorPort::access() { return library_.access(their_, state_.data()); }

std::int16_t VendorPort::touchByte(std::int16_t byte) { return library_.touchByte(their_, byte); }

std::int16_t VendorPort::oneWireLevel(std::int16_t operation, std::int16_t level,
                                      std::int16_t prime) {
  return library_.oneWireLevel(their_, operation, level, prime);
}

std::int16_t VendorPort::endSession() {
  if (ended_) return 1;
  // Set before the call, so their handle is ended at most once even if their end reports a
  // failure; later calls answer 1.
  ended_ = true;
  return library_.endSession(their_);
}

void VendorPort::released() {
  if (ended_) return;
  // Must come before endSession, while their handle is still valid. Both results are dropped.
  library_.oneWireLevel(their_, tmex::kLevelOperationSet, tmex::kLevelNormal, tmex::kPrimeNow);
  endSession();
}

tmex::PortOpening openVendorPort(const tmex::PortRequest& request) {
  const LoadResult load = loadVendorLibrary();
  if (load.library == nullptr) {
    // One cause for every reason: the box comes once per run, whichever type asked.
    tmex::reportDiagnostic("vendor.library", load.reason);
    return {nullptr, tmex::kNoDriver};
  }
  const std::int32_t theirs =
      load.library->startSession(request.portNum, request.portType, request.options);
  // Only a positive answer is a handle. Zero or a negative code goes back to the caller unchanged,
  // with no port.
  if (theirs <= 0) return {nullptr, theirs};
  return {std::make_unique<VendorPort>(*load.library, theirs), 0};
}

}  // namespace qtm614::vendor
