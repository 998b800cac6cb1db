#pragma once
// A window built from its stored layout. The life cycle the program relies on: a creation event
// once the controls exist, an activation event (also without a window manager, after a fallback
// delay), and a close event that runs once and can keep the window open. Closing the main form
// ends the program's message loop; other forms ignore close requests and stay until the end.
// Nothing is freed by closing, so a close from inside a handler or the pump is safe.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/gui/control.h"
#include "platform/gui/layout.h"
#include "platform/gui/timer.h"

namespace qtm614 {

// What a close handler leaves: Free closes the window, None keeps it open.
enum class CloseAction { None, Free };

using CloseHandler = std::function<void(CloseAction&)>;

// The handlers a window offers to its layout, by name.
struct HandlerTable {
  std::map<std::string, EventHandler> events;
  std::map<std::string, CloseHandler> close;
};

class Form {
 public:
  explicit Form(const FormLayout& layout);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const FormLayout& layout() const { return layout_; }
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  // Left and top of the window, width and height of its client area.
  const Rect& bounds() const { return bounds_; }

  bool isMainForm() const;
  bool isVisible() const { return visible_; }
  // True once a close went through; later requests are ignored.
  bool isClosed() const { return closed_; }

  void show();
  // Runs action once at a later turn of the message loop or of a pump, through a toolkit timer of
  // the form's own (1 ms), so that the handler asking for it can return first. A second request
  // before the first one ran replaces it.
  void runSoon(EventHandler action);
  // Runs the close sequence (the close event, then closing unless the handler kept it open).
  // Returns whether the form closed.
  bool close();

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* findControl(const std::string& name) const;
  // The control of that name and kind; a layout without it is a fault of the program (abort).
  template <class T>
  T& control(const std::string& name) const {
    T* found = dynamic_cast<T*>(findControl(name));
    if (found == nullptr) missingControl(name);
    return *found;
  }

  // Emitted once by createForm(), after the layout is built.
  void runCreate();

  // The toolkit's side: the window was activated, the user asked to close it (the close box),
  // the user resized its client area.
  void toolkitActivated();
  bool toolkitCloseRequest();
  void toolkitResized(int clientWidth, int clientHeight);

  FormPeer* peer() const { return peer_.get(); }

 protected:
  // Builds every control of the layout, binds each event to the handler the layout names and
  // makes the peers. Returns the faults: a handler name with no handler, a duplicate control name.
  std::vector<std::string> build(const HandlerTable& handlers);
  // build(), where any fault ends the program with the list on standard error.
  void buildOrAbort(const HandlerTable& handlers);

 private:
  [[noreturn]] void missingControl(const std::string& name) const;
  void activationFallbackTick();
  void runSoonTick();

  const FormLayout& layout_;
  std::string caption_;
  Rect bounds_;
  std::vector<std::unique_ptr<Control>> controls_;
  EventHandler onCreate_;
  EventHandler onActivate_;
  CloseHandler onClose_;
  std::unique_ptr<FormPeer> peer_;
  std::unique_ptr<Timer> activationFallback_;
  std::unique_ptr<Timer> soon_;
  EventHandler soonAction_;
  bool shownOnce_ = false;
  bool activatedOnce_ = false;
  bool visible_ = false;
  bool closeRunning_ = false;
  bool closed_ = false;
};

// Makes a form: its constructor builds the layout, reference is set to it, then the creation
// event runs (so the creation handlers already find the form through reference).
template <class T>
std::unique_ptr<T> createForm(T*& reference) {
  auto form = std::make_unique<T>();
  reference = form.get();
  form->runCreate();
  return form;
}

}  // namespace qtm614
