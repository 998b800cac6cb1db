#pragma once
// The lines of a memo: newest first, a line inserted at index 0 in constant time, 8-bit text kept
// as it is, nothing ever trimmed. The text sits in large blocks, so a line costs its bytes plus a
// small reference, and a week of readings fits in little memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qtm614 {

class LineStore {
 public:
  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  std::size_t count() const { return refs_.size(); }
  // Line index (0 is the top, the newest). index < count().
  std::string_view line(std::size_t index) const {
    const Ref& ref = refs_[refs_.size() - 1 - index];
    return {ref.data, ref.length};
  }
  // Inserts text as line index, moving the lines from index on down by one; index 0 is constant
  // time, other indexes move references. An index past the end appends at the bottom.
  void insert(std::size_t index, std::string_view text);
  void clear();
  // Length in bytes of the longest line held.
  std::size_t longestLength() const { return longest_; }

 private:
  struct Ref {
    const char* data;
    std::uint32_t length;
  };
  const char* keep(std::string_view text);

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::vector<Ref> refs_;  // oldest first, so that the newest line is a push_back
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t usedInLastBlock_ = kBlockBytes;
  std::size_t longest_ = 0;
};

}  // namespace qtm614
