#pragma once
// A backend with no window system, for tests of the windows' behaviour. Tests deliver the user's
// input directly (at once, or queued for the next message pump), timers run on the virtual
// clock, and the pump delivers what is due. It refuses what a real toolkit refuses: a click on a
// disabled button, and input to the windows while a modal box is open. A modal box is answered at
// once by default; a test may instead leave boxes open, and then the box runs a nested message
// pump on the virtual clock (timers tick, scheduled actions run) until the test answers it.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/gui/backend.h"
#include "platform/gui/control.h"
#include "platform/gui/form.h"
#include "platform/gui/timer.h"

namespace qtm614 {

class HeadlessTimerPeer;

class HeadlessBackend : public Backend {
 public:
  struct Box {
    std::string title;
    std::string text;
    bool question = false;  // the failed-save question rather than a message
    bool answered = false;
    SaveFailedChoice choice = SaveFailedChoice::CloseWithoutSaving;
  };

  explicit HeadlessBackend(VirtualClock& clock);
  ~HeadlessBackend() override;

  std::unique_ptr<FormPeer> createFormPeer(Form& form) override;
  std::unique_ptr<ControlPeer> createControlPeer(Control& control) override;
  void processMessages() override;
  void showMessageBox(const std::string& title, const std::string& text) override;
  SaveFailedChoice askAfterFailedSave(const std::string& title, const std::string& text) override;
  std::string executablePath() override;

  // The user's input, delivered at once. Each returns whether it reached the program.
  bool click(Button& button);
  bool type(EditBox& box, const std::string& text);
  bool toggle(CheckBox& box);
  bool pressCloseBox(Form& form);
  // Input queued for the next message pump, as a real toolkit's event queue holds it.
  void post(std::function<void()> input);
  void postClick(Button& button);
  void postType(EditBox& box, std::string text);
  void postCloseBox(Form& form);

  // With a window manager (the default) a window that is shown is activated at the next pump;
  // without one, only the forms' own fallback activates it.
  void setWindowManager(bool present) { windowManager_ = present; }

  // Every box shown, in order.
  const std::vector<Box>& boxes() const { return boxes_; }
  std::vector<std::string> boxTexts() const;
  // Boxes are answered at once unless this is switched off; answers to failed-save questions are
  // taken from the queue, then "close without saving".
  void setBoxesAnswerAtOnce(bool atOnce) { answerAtOnce_ = atOnce; }
  void queueSaveFailedAnswer(SaveFailedChoice choice) { saveFailedAnswers_.push_back(choice); }
  bool boxOpen() const { return !openBoxes_.empty(); }
  // Runs watcher inside every box as it opens, before it is answered (the program is then inside
  // its modal box: a watcher may look at the windows, queue an answer or run timer events).
  void onBoxOpen(std::function<void(const Box&)> watcher) { boxWatcher_ = std::move(watcher); }
  // Forgets the record of the boxes shown so far (none may be open).
  void clearBoxes();
  // Answers the innermost open box (a message box's answer is its OK button).
  void answerBox(SaveFailedChoice choice = SaveFailedChoice::CloseWithoutSaving);

  // Advances the virtual clock by ms, delivering every timer tick and scheduled action on the way
  // and pumping after each.
  void runFor(int ms);

  // Timers' side, used by their peers.
  void timerArmed(HeadlessTimerPeer& peer);
  void timerGone(HeadlessTimerPeer& peer);
  VirtualClock& clock() { return clock_; }

 protected:
  int runLoop() override;
  void endLoop() override;

 private:
  std::size_t openBox(Box box);
  // Advances the clock to the next due tick or scheduled action up to limitMicros; false when
  // nothing is due by then.
  bool advanceToNextEvent(std::int64_t limitMicros);
  std::optional<std::int64_t> nextTimerDue() const;

  VirtualClock& clock_;
  std::deque<std::function<void()>> queue_;
  std::vector<HeadlessTimerPeer*> timers_;
  std::vector<Box> boxes_;
  std::vector<std::size_t> openBoxes_;
  std::deque<SaveFailedChoice> saveFailedAnswers_;
  std::function<void(const Box&)> boxWatcher_;
  bool windowManager_ = true;
  bool answerAtOnce_ = true;
};

}  // namespace qtm614
