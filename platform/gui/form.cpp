/*
 * Turns a layout into controls with bound handlers, then carries the window through creation,
 * activation, resizing and closing. build() makes the neutral controls and binds their handlers
 * before it attaches peers, and it must have run before show() or runSoon(), which use the two
 * timers it makes. Activation from the toolkit and from the fallback timer both end in
 * toolkitActivated(). Flags guard against requests that arrive again while a handler is still
 * running.
 */
#include "platform/gui/form.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/gui/application.h"
#include "platform/gui/memo.h"

namespace qtm614 {
namespace {

// Some window managers never activate a new window, and without one nothing does: the
// activation event comes anyway after this long.
constexpr int kActivationFallbackMs = 500;

// A control keeps a reference to its row, so this row must outlive the timer made from it; a local
// one would dangle. It starts disabled because show() switches it on.
constexpr LayoutRow kActivationFallbackRow{.name = "(activation fallback)",
                                           .kind = ControlKind::Timer,
                                           .intervalMs = kActivationFallbackMs,
                                           .enabled = false};

// The shortest interval a timer ticks after: runSoon's actions wait for the next turn of a pump.
constexpr LayoutRow kRunSoonRow{
    .name = "(run soon)", .kind = ControlKind::Timer, .intervalMs = 1, .enabled = false};

std::unique_ptr<Control> makeControl(Form& form, const LayoutRow& row) {
  switch (row.kind) {
    case ControlKind::Button:
      return std::make_unique<Button>(form, row);
    case ControlKind::EditBox:
      return std::make_unique<EditBox>(form, row);
    case ControlKind::Label:
      return std::make_unique<Label>(form, row);
    case ControlKind::CheckBox:
      return std::make_unique<CheckBox>(form, row);
    case ControlKind::Memo:
      return std::make_unique<Memo>(form, row);
    case ControlKind::Timer:
      return std::make_unique<Timer>(form, row);
  }
  return nullptr;
}

// Not called bind: with std arguments, lookup would find std::bind, a better match that binds
// nothing.
template <class Handler>
void bindHandler(const std::map<std::string, Handler>& table, const char* name,
                 const std::string& what, Handler& target, std::vector<std::string>& faults) {
  // Null and "" both mean the layout names no handler: that is no fault, and target keeps its
  // value.
  if (name == nullptr || *name == '\0') return;
  const auto it = table.find(name);
  if (it == table.end()) {
    faults.push_back(what + ": no handler named \"" + name + "\"");
    return;
  }
  target = it->second;
}

}  // namespace

// The layout is held by reference, and the controls refer to its rows, so both must outlive the
// form.
Form::Form(const FormLayout& layout)
    : layout_(layout), caption_(layout.caption), bounds_(layout.bounds) {
  detail::formMade(*this);
}

Form::~Form() {
  // Controls and their peers go before the form's peer, in reverse creation order.
  activationFallback_.reset();
  soon_.reset();
  while (!controls_.empty()) controls_.pop_back();
  peer_.reset();
  detail::formGone(*this);
}

// Faults are collected, not thrown, so one run lists them all.
std::vector<std::string> Form::build(const HandlerTable& handlers) {
  std::vector<std::string> faults;
  const std::string formName = layout_.name;
  bindHandler(handlers.events, layout_.onCreate, formName + ".OnCreate", onCreate_, faults);
  bindHandler(handlers.events, layout_.onActivate, formName + ".OnActivate", onActivate_, faults);
  bindHandler(handlers.close, layout_.onClose, formName + ".OnClose", onClose_, faults);
  for (const LayoutRow& row : layout_.rows) {
    // The first row with a name wins; a later one gets no control.
    if (findControl(row.name) != nullptr) {
      faults.push_back(formName + ": two controls named \"" + row.name + "\"");
      continue;
    }
    auto made = makeControl(*this, row);
    EventHandler handler;
    bindHandler(handlers.events, row.handler, formName + "." + row.name, handler, faults);
    if (handler) made->setHandler(std::move(handler));
    controls_.push_back(std::move(made));
  }
  activationFallback_ = std::make_unique<Timer>(*this, kActivationFallbackRow);
  activationFallback_->setHandler([this] { activationFallbackTick(); });
  soon_ = std::make_unique<Timer>(*this, kRunSoonRow);
  soon_->setHandler([this] { runSoonTick(); });
  // Peers come last because they may read the finished control: a headless timer's peer takes the
  // enabled state and interval in its constructor. Without a backend the form still works, just
  // with no peers.
  if (hasBackend()) {
    peer_ = backend().createFormPeer(*this);
    for (const auto& made : controls_) made->attachPeer(backend().createControlPeer(*made));
    activationFallback_->attachPeer(backend().createControlPeer(*activationFallback_));
    soon_->attachPeer(backend().createControlPeer(*soon_));
  }
  return faults;
}

void Form::buildOrAbort(const HandlerTable& handlers) {
  const std::vector<std::string> faults = build(handlers);
  if (faults.empty()) return;
  for (const std::string& fault : faults) std::cerr << "layout fault: " << fault << '\n';
  std::abort();
}

// Must not return: control() dereferences its pointer right after this call. A control of another
// kind also ends here, since the cast gives null.
void Form::missingControl(const std::string& name) const {
  std::cerr << "layout fault: " << layout_.name << " has no control \"" << name
            << "\" of the kind asked for\n";
  std::abort();
}

// Also finds duplicates while build() is still adding controls. The form's own two timers are not
// in controls_, so no name reaches them.
Control* Form::findControl(const std::string& name) const {
  for (const auto& made : controls_) {
    if (made->name() == name) return made.get();
  }
  return nullptr;
}

void Form::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (peer_) peer_->refresh(Property::Text);
}

bool Form::isMainForm() const { return mainForm() == this; }

void Form::runCreate() {
  if (onCreate_) onCreate_();
}

void Form::show() {
  if (visible_ || closed_) return;
  visible_ = true;
  if (peer_) peer_->show();
  if (!shownOnce_) {
    shownOnce_ = true;
    // The toolkit may have activated the window inside the peer's show(); the fallback is then not
    // needed.
    if (!activatedOnce_) activationFallback_->setEnabled(true);
  }
}

// Timers repeat, so this one is switched off at its first tick to act once.
void Form::activationFallbackTick() {
  activationFallback_->setEnabled(false);
  if (!activatedOnce_ && visible_ && !closed_) toolkitActivated();
}

void Form::runSoon(EventHandler action) {
  soonAction_ = std::move(action);
  soon_->setEnabled(true);
}

// The timer is stopped and the action moved out before it runs, so an action that calls runSoon()
// again arms a fresh turn that nothing here cancels.
void Form::runSoonTick() {
  soon_->setEnabled(false);
  EventHandler action = std::move(soonAction_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  soonAction_ = nullptr;
  if (action) action();
}

// Runs the handler at each activation, not just the first. The flag is set before the handler so
// that a pump inside it cannot set off the fallback as well.
void Form::toolkitActivated() {
  activatedOnce_ = true;
  activationFallback_->setEnabled(false);
  if (onActivate_) onActivate_();
}

bool Form::close() {
  // Only the main form closes, once; a request that arrives while its handler runs (from a box or
  // the message pump inside it) does nothing.
  if (closed_ || closeRunning_ || !isMainForm()) return false;
  closeRunning_ = true;
  // A form with no close handler closes.
  CloseAction action = CloseAction::Free;
  if (onClose_) onClose_(action);
  // Cleared before the answer is examined, so a form kept open by None can be asked again later.
  closeRunning_ = false;
  if (action == CloseAction::None) return false;
  closed_ = true;
  visible_ = false;
  activationFallback_->setEnabled(false);
  if (peer_) peer_->hide();
  if (hasBackend()) backend().quit();
  return true;
}

// The check for an open box applies to the user's request only; code that calls close() directly
// is not held back by it.
bool Form::toolkitCloseRequest() {
  if (modalBoxOpen()) return false;
  return close();
}

// Offsets are taken from the layout's sizes, not the current ones, so repeated resizes do not add
// up. With a layout width of 400 and a new width of 500, dw is 100: a control at left 300, width
// 80 moves to left 400 if anchored right only, or grows to width 180 if anchored left and right.
void Form::toolkitResized(int clientWidth, int clientHeight) {
  const int dw = clientWidth - layout_.bounds.width;
  const int dh = clientHeight - layout_.bounds.height;
  bounds_.width = clientWidth;
  bounds_.height = clientHeight;
  for (const auto& made : controls_) {
    const LayoutRow& row = made->row();
    Rect r = made->bounds();
    if ((row.anchors & kAnchorRight) != 0) {
      if ((row.anchors & kAnchorLeft) != 0) {
        r.width = row.bounds.width + dw;
      } else {
        r.left = row.bounds.left + dw;
      }
    }
    if ((row.anchors & kAnchorBottom) != 0) {
      if ((row.anchors & kAnchorTop) != 0) {
        r.height = row.bounds.height + dh;
      } else {
        r.top = row.bounds.top + dh;
      }
    }
    made->setBounds(r);
  }
}

}  // namespace qtm614
