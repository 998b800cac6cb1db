#include "platform/gui/line_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qtm614 {

const char* LineStore::keep(std::string_view text) {
  if (text.empty()) return "";
  if (text.size() > kBlockBytes / 4) {
    // A very long line gets a block of its own, so the shared block is not left half empty.
    auto own = std::make_unique_for_overwrite<char[]>(text.size());
    std::memcpy(own.get(), text.data(), text.size());
    const char* data = own.get();
    blocks_.insert(blocks_.end() - (blocks_.empty() ? 0 : 1), std::move(own));
    return data;
  }
  if (kBlockBytes - usedInLastBlock_ < text.size()) {
    // Not zero-filled: a block's pages become resident only as lines are written into them.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    usedInLastBlock_ = 0;
  }
  char* data = blocks_.back().get() + usedInLastBlock_;
  std::memcpy(data, text.data(), text.size());
  usedInLastBlock_ += text.size();
  return data;
}

void LineStore::insert(std::size_t index, std::string_view text) {
  // Lines longer than 4 GiB cannot arrive here (a memo line is a message); cut rather than wrap.
  const std::size_t length =
      std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
  text = text.substr(0, length);
  const Ref ref{keep(text), static_cast<std::uint32_t>(length)};
  const std::size_t position = index >= refs_.size() ? 0 : refs_.size() - index;
  if (position == refs_.size()) {
    refs_.push_back(ref);
  } else {
    refs_.insert(refs_.begin() + static_cast<std::ptrdiff_t>(position), ref);
  }
  longest_ = std::max(longest_, length);
}

void LineStore::clear() {
  std::vector<Ref>().swap(refs_);
  blocks_.clear();
  usedInLastBlock_ = kBlockBytes;
  longest_ = 0;
}

}  // namespace qtm614
