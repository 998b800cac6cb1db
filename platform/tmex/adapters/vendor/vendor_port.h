#pragma once
// A session of the vendor's library behind a handle of ours: its handle range is not ours to know,
// so the session table hands out our own handles and this driver keeps theirs. Their results,
// failure codes included, pass through unchanged.

#include <cstdint>
#include <vector>

#include "platform/tmex/adapters/vendor/vendor_api.h"
#include "platform/tmex/port_driver.h"

namespace qtm614::vendor {

class VendorPort : public tmex::PortDriver {
 public:
  VendorPort(const VendorLibrary& library, std::int32_t theirSession);

  std::int16_t setup() override;
  std::int16_t rom(std::int16_t* romBuffer) override;
  std::int16_t strongAccess() override;
  std::int16_t access() override;
  std::int16_t touchByte(std::int16_t byte) override;
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override;
  std::int16_t endSession() override;
  // Ended by the library itself (a takeover, the program's exit): their strong pull-up back to
  // normal first, which their end of a session is not known to do.
  void released() override;

  std::int32_t theirSession() const { return their_; }

 private:
  const VendorLibrary& library_;
  std::int32_t their_;
  bool ended_ = false;
  // The library's state for this session; the callers' state buffers are ours.
  std::vector<unsigned char> state_;
};

// The factory of every port type the vendor's library serves: -201 when it cannot be loaded (the
// reason is reported once per run), their start's answer when it gives no session.
tmex::PortOpening openVendorPort(const tmex::PortRequest& request);

}  // namespace qtm614::vendor
