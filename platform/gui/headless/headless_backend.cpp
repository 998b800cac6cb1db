/*
 * Plays the toolkit on a virtual clock, with input held as queued functions and timers as
 * registered peers. processMessages() delivers what is due now, and advanceToNextEvent() jumps the
 * clock to the next timer or scheduled action. The main loop, runFor() and an unanswered box all
 * alternate these two. A box does so from inside a handler, so pumps can nest and shared lists may
 * change during any callback.
 */
#include "platform/gui/headless/headless_backend.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

#include "platform/gui/application.h"
#include "platform/gui/headless/headless_peers.h"

namespace qtm614 {

HeadlessBackend::HeadlessBackend(VirtualClock& clock) : clock_(clock) {}

HeadlessBackend::~HeadlessBackend() = default;

// The window manager setting is copied into the peer here, so a later setWindowManager() does not
// affect a form already built.
std::unique_ptr<FormPeer> HeadlessBackend::createFormPeer(Form& form) {
  return std::make_unique<HeadlessFormPeer>(*this, form, windowManager_);
}

std::unique_ptr<ControlPeer> HeadlessBackend::createControlPeer(Control& control) {
  if (control.kind() == ControlKind::Timer) {
    return std::make_unique<HeadlessTimerPeer>(*this, static_cast<Timer&>(control));
  }
  return std::make_unique<HeadlessControlPeer>();
}

// Registers disabled timers too; nextTimerDue() and tickIfDue() skip those that are not armed.
void HeadlessBackend::timerArmed(HeadlessTimerPeer& peer) { timers_.push_back(&peer); }

void HeadlessBackend::timerGone(HeadlessTimerPeer& peer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), &peer), timers_.end());
}

void HeadlessBackend::processMessages() {
  // What was queued before this pump; input queued by its handlers waits for the next one.
  std::deque<std::function<void()>> pending;
  pending.swap(queue_);
  while (!pending.empty()) {
    // If this input opens a box, the box's pump sees only queue_; the rest of pending waits until
    // the input returns.
    auto input = std::move(pending.front());
    pending.pop_front();
    input();
  }
  // Read once, so timers that fall due while a handler's nested loop moves the clock wait for a
  // later pump.
  const std::int64_t now = clock_.steadyMicros();
  // Handlers may add or remove timers, which would invalidate iterators into timers_; a timer
  // added now is first considered at the next pump.
  const std::vector<HeadlessTimerPeer*> snapshot = timers_;
  for (HeadlessTimerPeer* peer : snapshot) {
    // A handler may have destroyed a form, and its timers with it.
    if (std::find(timers_.begin(), timers_.end(), peer) == timers_.end()) continue;
    peer->tickIfDue(now);
  }
}

std::optional<std::int64_t> HeadlessBackend::nextTimerDue() const {
  std::optional<std::int64_t> next;
  for (const HeadlessTimerPeer* peer : timers_) {
    if (peer->armed() && (!next || peer->dueMicros() < *next)) next = peer->dueMicros();
  }
  return next;
}

// Takes the earlier of timer and action. With a timer due at 5000 and an action at 3000, a limit
// of 4000 runs the clock to 3000, while a limit of 2000 returns false and leaves it alone.
bool HeadlessBackend::advanceToNextEvent(std::int64_t limitMicros) {
  std::optional<std::int64_t> next = nextTimerDue();
  if (const auto action = clock_.nextActionMicros(); action && (!next || *action < *next)) {
    next = action;
  }
  if (!next || *next > limitMicros) return false;
  // A timer may already be overdue, and the clock must not be sent to a moment in the past.
  clock_.runUntil(std::max(*next, clock_.steadyMicros()));
  return true;
}

int HeadlessBackend::runLoop() {
  while (!quitRequested()) {
    processMessages();
    if (quitRequested()) break;
    // Queued input is delivered before time moves. With no input, timer or action left, nothing
    // could ever request a quit, so the loop gives up with 1.
    if (queue_.empty() && !advanceToNextEvent(std::numeric_limits<std::int64_t>::max())) {
      std::cerr << "headless message loop: nothing left to happen\n";
      return 1;
    }
  }
  return 0;
}

// The loop sees the quit at its next turn.
void HeadlessBackend::endLoop() {}

// For runFor(100) with one 40 ms timer just armed, the clock stops at 40 and 80 for its ticks,
// then goes on to 100.
void HeadlessBackend::runFor(int ms) {
  const std::int64_t end = clock_.steadyMicros() + std::int64_t{ms} * 1000;
  processMessages();
  while (advanceToNextEvent(end)) processMessages();
  clock_.runUntil(end);
  processMessages();
}

// Works with an index because a nested box can grow boxes_ and move its elements.
std::size_t HeadlessBackend::openBox(Box box) {
  boxes_.push_back(std::move(box));
  const std::size_t index = boxes_.size() - 1;
  if (boxWatcher_) {
    openBoxes_.push_back(index);
    // A copy, since a box opened by the watcher could move the original.
    const Box shown = boxes_[index];
    boxWatcher_(shown);
    openBoxes_.erase(std::find(openBoxes_.begin(), openBoxes_.end(), index));
  }
  if (answerAtOnce_) {
    Box& b = boxes_[index];
    b.answered = true;
    // Messages leave the queued answers for the next question.
    if (b.question && !saveFailedAnswers_.empty()) {
      b.choice = saveFailedAnswers_.front();
      saveFailedAnswers_.pop_front();
    }
    return index;
  }
  openBoxes_.push_back(index);
  // The box's own loop: the program's timers and the test's scheduled actions go on meanwhile.
  while (!boxes_[index].answered) {
    processMessages();
    if (boxes_[index].answered) break;
    if (queue_.empty() && !advanceToNextEvent(std::numeric_limits<std::int64_t>::max())) {
      std::cerr << "headless message box never answered: " << boxes_[index].text << '\n';
      // Nothing is left that could call answerBox(), so waiting on would hang.
      std::abort();
    }
  }
  return index;
}

void HeadlessBackend::showMessageBox(const std::string& title, const std::string& text) {
  openBox(Box{title, text, false});
}

SaveFailedChoice HeadlessBackend::askAfterFailedSave(const std::string& title,
                                                     const std::string& text) {
  return boxes_[openBox(Box{title, text, true})].choice;
}

// Only marks the box; openBox() notices after its current pump and returns.
void HeadlessBackend::answerBox(SaveFailedChoice choice) {
  if (openBoxes_.empty()) return;
  Box& box = boxes_[openBoxes_.back()];
  openBoxes_.pop_back();
  box.answered = true;
  box.choice = choice;
}

void HeadlessBackend::clearBoxes() {
  // openBox() still uses the index of an open box after its pump returns.
  if (!openBoxes_.empty()) {
    std::cerr << "headless backend: boxes forgotten while one is open\n";
    std::abort();
  }
  boxes_.clear();
}

std::vector<std::string> HeadlessBackend::boxTexts() const {
  std::vector<std::string> texts;
  for (const Box& box : boxes_) texts.push_back(box.text);
  return texts;
}

// executableFolder() cuts this to "/headless/" unless overridden.
std::string HeadlessBackend::executablePath() { return "/headless/qtm614"; }

bool HeadlessBackend::click(Button& button) { return button.userClick(); }

bool HeadlessBackend::type(EditBox& box, const std::string& text) { return box.userTyped(text); }

bool HeadlessBackend::toggle(CheckBox& box) { return box.userToggled(!box.isChecked()); }

bool HeadlessBackend::pressCloseBox(Form& form) { return form.toolkitCloseRequest(); }

void HeadlessBackend::post(std::function<void()> input) { queue_.push_back(std::move(input)); }

// The button is captured by reference and must still exist when the pump runs the click.
void HeadlessBackend::postClick(Button& button) {
  post([this, &button] { click(button); });
}

void HeadlessBackend::postType(EditBox& box, std::string text) {
  post([this, &box, text = std::move(text)] { type(box, text); });
}

void HeadlessBackend::postCloseBox(Form& form) {
  post([this, &form] { pressCloseBox(form); });
}

}  // namespace qtm614
