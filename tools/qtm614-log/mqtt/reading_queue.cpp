/*
 * A bounded FIFO: push adds at the back and evicts from the front, where pop takes.
 */
#include "tools/qtm614-log/mqtt/reading_queue.h"

#include <utility>

namespace qtm614::mqtt {

bool ReadingQueue::push(OutgoingMessage message) {
  bool dropped = false;
  if (messages_.size() >= limit_) {
    messages_.pop_front();
    ++dropped_;
    dropped = true;
  }
  messages_.push_back(std::move(message));
  return dropped;
}

void ReadingQueue::pushFront(OutgoingMessage message) { messages_.push_front(std::move(message)); }

// Call only when not empty: front() on an empty deque is undefined.
OutgoingMessage ReadingQueue::pop() {
  OutgoingMessage front = std::move(messages_.front());
  messages_.pop_front();
  return front;
}

}  // namespace qtm614::mqtt
