#pragma once
// The window that the tests of each real backend (Qt, Win32) build: one control of every kind, in
// one layout table, with handlers that record what they saw. Each backend's fixture makes it
// (qt/test_form.h, win32/win32_test_form.h).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/memo.h"

namespace qtm614::testing {

// Created as buGo, eText, laAuto, laFixed, laBold, cbOption, meLog, mePane, tiTick; tab order
// eText 0, cbOption 1, buGo 2, mePane 3, meLog 4 (not the order of creation); labels take none.
extern const FormLayout kTestFormLayout;
// The same rows in a window without border icons that cannot be resized.
extern const FormLayout kFixedFormLayout;
// The same rows in a window without border icons that can be resized, placed and sized as the
// readings window is.
extern const FormLayout kReadingsLikeLayout;

class TestForm : public Form {
 public:
  explicit TestForm(const FormLayout& layout = kTestFormLayout);

  Button* buGo = nullptr;
  EditBox* eText = nullptr;
  Label* laAuto = nullptr;
  Label* laFixed = nullptr;
  Label* laBold = nullptr;
  CheckBox* cbOption = nullptr;
  Memo* meLog = nullptr;
  Memo* mePane = nullptr;
  Timer* tiTick = nullptr;

  // What the handlers saw, in order: "buGoClick", "eTextChange:<text>", "cbOptionClick:<1 or 0>",
  // "tiTickTimer", "FormClose".
  std::vector<std::string> events;
  int closes = 0;
  int activations = 0;
  // What FormClose sets the close action to.
  CloseAction closeAction = CloseAction::Free;
  // Run by the handler of that name after it has recorded its event (a handler that rewrites
  // the text, closes the form...).
  std::map<std::string, std::function<void()>> then;

 private:
  HandlerTable handlers();
  EventHandler record(const std::string& name, std::function<std::string()> detail = {});
  void thenFor(const std::string& name);
};

}  // namespace qtm614::testing
