/*
 * Reads one chip by calling the entry points in a fixed order and passing each answer through one
 * small recorder. The recorder stores the answer, keeps the first failure and tells the sequence
 * whether to go on. The chip is addressed twice, because Convert T and Read Scratchpad are
 * separate transactions that each need the chip selected anew. The last step checks the bytes that
 * the loop before it collected.
 */
#include "tests/support/reading_sequence.h"

#include "platform/tmex/crc8.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"
#include "tests/support/rom_loading.h"

namespace qtm614::testing {
namespace {

// At namespace scope, so its 15362 bytes take no stack and both ROM loads and both accesses pass
// the same address.
StateBuffer stateBuffer{};

// Records each step's answer and the first failure; says whether the sequence goes on.
class Steps {
 public:
  Steps(ReadingRecord& record, AfterFailure afterFailure)
      : record_(record), stop_(afterFailure == AfterFailure::Stop) {}

  bool take(const char* name, std::optional<std::int16_t>& answer, std::int16_t value, bool ok) {
    answer = value;
    return check(name, value, ok);
  }
  bool check(const char* name, std::int16_t value, bool ok) {
    // An empty failedAt doubles as the "nothing failed yet" flag, so with GoOn a later failure
    // leaves the first name and answer alone.
    if (!ok && record_.failedAt.empty()) {
      record_.failedAt = name;
      record_.failedAnswer = value;
    }
    return ok || !stop_;
  }

 private:
  ReadingRecord& record_;
  bool stop_;
};

// Kept apart from the plain x >= 0 test, since FFh is a legitimate value for a data byte.
bool commandByteOk(std::int16_t answer) { return answer >= 0 && answer != tmex::kTouchShorted; }

}  // namespace

ReadingRecord readChip(std::int32_t session, tmex::RomId rom, const ReadingOptions& options) {
  ReadingRecord r;
  ReadingAnswers& a = r.answers;
  Steps steps(r, options.afterFailure);
  const bool armed = options.pullUp == PullUp::ArmedBeforeConvert;
  std::int16_t x = loadRom(session, rom, stateBuffer.data());
  if (!steps.take("TMRom", a.firstRom, x, x >= 0)) return r;
  x = TMStrongAccess(session, stateBuffer.data());
  if (!steps.take("TMStrongAccess", a.strongAccess, x, x > 0)) return r;
  if (armed) {
    x = TMOneWireLevel(session, tmex::kLevelOperationSet, tmex::kLevelStrongPullUp,
                       tmex::kPrimeAfterNextByte);
    if (!steps.take("TMOneWireLevel arm", a.pullUp, x, x >= 0)) return r;
  }
  x = TMTouchByte(session, 0x44);
  if (!steps.take("TMTouchByte 44", a.convert, x, commandByteOk(x))) return r;
  if (!armed) {
    x = TMOneWireLevel(session, tmex::kLevelOperationSet, tmex::kLevelStrongPullUp,
                       tmex::kPrimeNow);
    if (!steps.take("TMOneWireLevel on", a.pullUp, x, x >= 0)) return r;
  }
  // Calling an empty std::function would throw, hence the test.
  if (options.conversionWait) options.conversionWait();
  x = TMOneWireLevel(session, tmex::kLevelOperationSet, tmex::kLevelNormal, tmex::kPrimeNow);
  if (!steps.take("TMOneWireLevel off", a.release, x, x >= 0)) return r;
  x = loadRom(session, rom, stateBuffer.data());
  if (!steps.take("TMRom", a.secondRom, x, x >= 0)) return r;
  x = TMAccess(session, stateBuffer.data());
  if (!steps.take("TMAccess", a.access, x, x > 0)) return r;
  x = TMTouchByte(session, 0xBE);
  if (!steps.take("TMTouchByte BE", a.readCommand, x, commandByteOk(x))) return r;
  for (std::size_t i = 0; i < r.scratchpad.size(); ++i) {
    x = TMTouchByte(session, 0xFF);
    // A negative answer leaves the byte at 0; the cast would otherwise turn -1 into FFh.
    if (x >= 0) r.scratchpad[i] = static_cast<std::uint8_t>(x);
    if (!steps.take("TMTouchByte FF", a.scratchpad[i], x, x >= 0)) return r;
  }
  // Run over all nine bytes, the stored CRC included, crc8 gives 0 when they fit.
  steps.check("CRC", 0, tmex::crc8(r.scratchpad) == 0);
  return r;
}

}  // namespace qtm614::testing
