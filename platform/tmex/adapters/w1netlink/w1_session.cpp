#include "platform/tmex/adapters/w1netlink/w1_session.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/tmex/adapters/w1netlink/bus_commands.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::w1netlink {
namespace {

using tmex::kAdapterFailure;

constexpr std::uint8_t kRead = 0xFF;

Command reset() { return Command{CommandCode::Reset, {}}; }
Command touch(std::vector<std::uint8_t> bytes) {
  return Command{CommandCode::Touch, std::move(bytes)};
}

// What TMTouchByte answers for a byte and its read-back: 255 when a written 1 came back as 0.
std::int16_t touchAnswer(std::uint8_t sent, std::uint8_t readBack) {
  if (sent != kRead && lostOneBit(sent, readBack)) return tmex::kTouchShorted;
  return readBack;
}

bool allStatusesZero(const Exchange& ex, std::size_t from) {
  for (std::size_t i = from; i < ex.results.size(); ++i) {
    if (ex.results[i].status != 0) return false;
  }
  return true;
}

}  // namespace

W1Session::W1Session(std::unique_ptr<Channel> channel, std::uint32_t master)
    : channel_(std::move(channel)), master_(master) {}

void W1Session::forget() {
  pending_ = Selection::None;
  readAheadNext_ = 0;
  readAheadEnd_ = 0;
}

std::vector<std::uint8_t> W1Session::selectionBytes(Selection) const {
  return forcedSearchBytes(rom_);
}

bool W1Session::selectionHeld(Selection, std::span<const std::uint8_t> readBack) const {
  return forcedSearchAnswered(rom_, readBack);
}

std::int16_t W1Session::setup() {
  forget();
  const Command commands[] = {reset(), touch({kRead})};
  const Exchange ex = channel_->masterCommands(master_, commands);
  if (ex.failure == Failure::NoSuchMaster) return tmex::kSetupNoAdapter;
  if (ex.failure != Failure::None) return kAdapterFailure;
  const std::uint8_t presence = ex.results[0].status;
  if ((presence != 0 && presence != kResetNoPresence) || !allStatusesZero(ex, 1)) {
    return kAdapterFailure;
  }
  // A line held low reads as a presence pulse and as zero slots.
  return ex.results[1].data[0] == 0x00 ? tmex::kSetupShorted : tmex::kSetupReady;
}

std::int16_t W1Session::rom(std::int16_t* romBuffer) {
  forget();
  tmex::exchangeRomBuffer(rom_, romBuffer);
  return 1;
}

std::int16_t W1Session::select(Selection selection) {
  forget();
  const Command commands[] = {reset(), touch(selectionBytes(selection))};
  const Exchange ex = channel_->masterCommands(master_, commands);
  if (ex.failure != Failure::None) return kAdapterFailure;
  const std::uint8_t presence = ex.results[0].status;
  if (presence == kResetNoPresence) return 0;
  if (presence != 0 || !allStatusesZero(ex, 1)) return kAdapterFailure;
  if (!selectionHeld(selection, ex.results[1].data)) return 0;
  pending_ = selection;
  return 1;
}

// A Match ROM cannot show whether a chip is there: it reads back as written with or without one,
// and a DS2490's reset never reports a missing presence pulse. The forced search pass can: with
// no chip answering, every pair of reads is (1, 1). It selects the chip just as Match ROM does.
std::int16_t W1Session::access() { return select(Selection::ForcedSearch); }

std::int16_t W1Session::strongAccess() { return select(Selection::ForcedSearch); }

std::int16_t W1Session::touchSelected(Selection selection, std::uint8_t byte) {
  std::vector<Command> commands = {reset(), touch(selectionBytes(selection)), touch({byte})};
  const bool readScratchpad = byte == kReadScratchpad;
  if (readScratchpad)
    commands.push_back(touch(std::vector<std::uint8_t>(kScratchpadLength, kRead)));
  const Exchange ex = channel_->masterCommands(master_, commands);
  if (ex.failure != Failure::None) return kAdapterFailure;
  const std::uint8_t presence = ex.results[0].status;
  if (presence == kResetNoPresence) return tmex::kNoDevice;
  if (presence != 0 || !allStatusesZero(ex, 1)) return kAdapterFailure;
  if (!selectionHeld(selection, ex.results[1].data)) return tmex::kNoDevice;
  const std::int16_t answer = touchAnswer(byte, ex.results[2].data[0]);
  if (readScratchpad && answer != tmex::kTouchShorted) {
    std::copy(ex.results[3].data.begin(), ex.results[3].data.end(), readAhead_.begin());
    readAheadNext_ = 0;
    readAheadEnd_ = kScratchpadLength;
  }
  return answer;
}

std::int16_t W1Session::touchByte(std::int16_t byte) {
  const auto value = static_cast<std::uint8_t>(byte & 0xFF);
  if (readAheadNext_ < readAheadEnd_ && value == kRead) return readAhead_[readAheadNext_++];
  const Selection selection = std::exchange(pending_, Selection::None);
  forget();
  if (selection != Selection::None) return touchSelected(selection, value);
  const Command commands[] = {touch({value})};
  const Exchange ex = channel_->masterCommands(master_, commands);
  if (ex.failure != Failure::None || !allStatusesZero(ex, 0)) return kAdapterFailure;
  return touchAnswer(value, ex.results[0].data[0]);
}

std::int16_t W1Session::oneWireLevel(std::int16_t operation, std::int16_t level,
                                     std::int16_t prime) {
  forget();
  // The netlink interface cannot ask for a strong pull-up: the normal level is always the one in
  // force, and asking for a pull-up must not fail, or a reading would stop there.
  (void)prime;
  if (operation == tmex::kLevelOperationRead) return tmex::kLevelNormal;
  if (level == tmex::kLevelNormal || level == tmex::kLevelStrongPullUp) return tmex::kLevelNormal;
  return tmex::kNotSupported;
}

std::int16_t W1Session::endSession() {
  forget();
  return 1;
}

tmex::SearchOutcome W1Session::search(bool alarmOnly) {
  forget();
  const Command commands[] = {
      Command{alarmOnly ? CommandCode::AlarmSearch : CommandCode::Search, {}}};
  const Exchange ex = channel_->masterCommands(master_, commands);
  if (ex.failure != Failure::None || !allStatusesZero(ex, 0)) return {kAdapterFailure, {}};
  const std::optional<std::vector<std::uint64_t>> ids = decodeSlaveIds(ex.results[0].data);
  if (!ids) return {kAdapterFailure, {}};
  tmex::SearchOutcome outcome{1, {}};
  std::set<tmex::RomId> seen;
  for (const tmex::RomId rom : *ids) {
    if (!tmex::romCrcValid(rom) || tmex::romFamily(rom) == 0) continue;
    if (seen.insert(rom).second) outcome.roms.push_back(rom);
  }
  return outcome;
}

}  // namespace qtm614::w1netlink
