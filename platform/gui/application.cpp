/*
 * Keeps the program-wide GUI state in one object. Installing a backend also points the message-box
 * hooks at the functions here, so that boxes raised through them reach the toolkit and are counted
 * as open; removing it resets the hooks.
 */
#include "platform/gui/application.h"

#include "platform/msgbox/message_box.h"

namespace qtm614 {
namespace {

struct ApplicationState {
  Backend* backend = nullptr;
  std::string title;
  Form* mainForm = nullptr;
  // A count, not a flag: timers tick inside a box and may open a second one, and closing that must
  // leave the first counted.
  int openBoxes = 0;
};

ApplicationState& app() {
  static ApplicationState state;
  return state;
}

// Counts a modal box as open for as long as it lives.
class OpenBox {
 public:
  OpenBox() { ++app().openBoxes; }
  ~OpenBox() { --app().openBoxes; }
  OpenBox(const OpenBox&) = delete;
  OpenBox& operator=(const OpenBox&) = delete;
};

}  // namespace

void installBackend(Backend* backend) {
  app().backend = backend;
  if (backend != nullptr) {
    installMessageBox(showModalMessage);
    installSaveFailedBox(askModalAfterFailedSave);
  } else {
    installMessageBox(nullptr);
    installSaveFailedBox(nullptr);
  }
}

// Dereferences without a check, so a backend must be installed; the message functions below test
// hasBackend() first.
Backend& backend() { return *app().backend; }
bool hasBackend() { return app().backend != nullptr; }

void setApplicationTitle(const std::string& title) { app().title = title; }
const std::string& applicationTitle() { return app().title; }

void processMessages() {
  if (hasBackend()) backend().processMessages();
}

int runMessageLoop() { return hasBackend() ? backend().runMessageLoop() : 1; }

Form* mainForm() { return app().mainForm; }

bool modalBoxOpen() { return app().openBoxes > 0; }

void showModalMessage(const std::string& text) {
  OpenBox open;
  backend().showMessageBox(app().title, text);
}

SaveFailedChoice askModalAfterFailedSave(const std::string& text) {
  OpenBox open;
  return backend().askAfterFailedSave(app().title, text);
}

namespace detail {

void formMade(Form& form) {
  if (app().mainForm == nullptr) app().mainForm = &form;
}

void formGone(Form& form) {
  // No other existing form moves up; the next form made takes the place.
  if (app().mainForm == &form) app().mainForm = nullptr;
}

}  // namespace detail

}  // namespace qtm614
