#pragma once
// The bounded queue of messages in front of the MQTT client library, whose own queue has no
// bound: while the broker is away it keeps the newest `limit` messages and counts the oldest it
// drops. Not locked: its owner holds the lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace qtm614::mqtt {

struct OutgoingMessage {
  std::string topic;
  std::string payload;
};

class ReadingQueue {
 public:
  explicit ReadingQueue(std::size_t limit) : limit_(limit) {}
  // Appends; when full, drops the oldest first. Returns true when one was dropped.
  bool push(OutgoingMessage message);
  // Puts a message the library refused back at the front, without dropping (it is the oldest).
  void pushFront(OutgoingMessage message);
  bool empty() const { return messages_.empty(); }
  std::size_t size() const { return messages_.size(); }
  std::size_t limit() const { return limit_; }
  OutgoingMessage pop();
  std::uint64_t dropped() const { return dropped_; }

 private:
  std::size_t limit_;
  std::deque<OutgoingMessage> messages_;
  std::uint64_t dropped_ = 0;
};

}  // namespace qtm614::mqtt
