#pragma once
// The application object: the installed backend, its title, the main form, the message pump and
// loop, and whether a modal box is open (no window takes input while one is).

#include <string>

#include "platform/gui/backend.h"

namespace qtm614 {

class Form;

// Installs the backend that realises every form made from now on (nullptr removes it) and routes
// the modal boxes of every layer through it. The caller keeps ownership.
void installBackend(Backend* backend);
// The installed backend; a program or test that makes forms installs one first.
Backend& backend();
bool hasBackend();

void setApplicationTitle(const std::string& title);
const std::string& applicationTitle();

// Lets every pending window message through once, then returns.
void processMessages();
// Runs the message loop until the main form has closed; returns the exit status.
int runMessageLoop();

// The first form made while no main form exists; nullptr when there is none.
Form* mainForm();

// True while a modal box is open: user input to the program's windows is refused meanwhile.
bool modalBoxOpen();

// Shows the box through the backend, counted as open while it is.
void showModalMessage(const std::string& text);
SaveFailedChoice askModalAfterFailedSave(const std::string& text);

namespace detail {
void formMade(Form& form);
void formGone(Form& form);
}  // namespace detail

}  // namespace qtm614
