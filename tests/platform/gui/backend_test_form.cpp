/*
 * Builds the window that the backend tests work on, from one table of rows shared by three form
 * layouts. The rows name their handlers as text, and handlers() supplies the functions under those
 * same names when the constructor builds the form. The constructor then looks up each control by
 * name and keeps a pointer for the tests. When a control fires, its handler first adds to the
 * event list and then runs whatever the test has stored in "then" under that name.
 */
#include "tests/platform/gui/backend_test_form.h"

namespace qtm614::testing {
namespace {

// A row's name must match the constructor's lookup, and its handler text must match a key in
// handlers(). The sizes differ on purpose from what the text needs: laAuto is only 20 wide but
// sizes itself, while laFixed keeps its 30.
constexpr LayoutRow kRows[] = {
    {.name = "buGo",
     .kind = ControlKind::Button,
     .text = "Go",
     .bounds = {10, 10, 80, 25},
     .tabOrder = 2,
     .handler = "buGoClick"},
    {.name = "eText",
     .kind = ControlKind::EditBox,
     .text = "start",
     .bounds = {100, 12, 120, 21},
     .tabOrder = 0,
     .handler = "eTextChange"},
    {.name = "laAuto",
     .kind = ControlKind::Label,
     .text = "A label sized to its text",
     .bounds = {10, 45, 20, 13},
     .autoSize = true},
    {.name = "laFixed",
     .kind = ControlKind::Label,
     .text = "A label of fixed size",
     .bounds = {10, 62, 30, 13}},
    {.name = "laBold",
     .kind = ControlKind::Label,
     .text = "Bold",
     .bounds = {200, 45, 50, 16},
     .font = FontKind::BoldSystem16,
     .autoSize = true},
    {.name = "cbOption",
     .kind = ControlKind::CheckBox,
     .text = "Option",
     .bounds = {10, 80, 20, 17},
     .tabOrder = 1,
     .autoSize = true,
     .handler = "cbOptionClick"},
    {.name = "meLog",
     .kind = ControlKind::Memo,
     .text = "first\nsecond\nthird",
     .bounds = {10, 100, 200, 120},
     .tabOrder = 4,
     .font = FontKind::FixedPitch13,
     .scrollBars = ScrollBars::Vertical,
     .anchors = kAnchorsAll},
    {.name = "mePane",
     .kind = ControlKind::Memo,
     .bounds = {220, 100, 170, 120},
     .tabOrder = 3,
     .scrollBars = ScrollBars::Both},
    {.name = "tiTick",
     .kind = ControlKind::Timer,
     .intervalMs = 250,
     .enabled = false,
     .handler = "tiTickTimer"},
};

}  // namespace

// The three layouts differ only in window settings such as caption, bounds, border icons and
// resizing, so a change to kRows reaches all of them.
const FormLayout kTestFormLayout{.name = "TestForm",
                                 .caption = "Test form",
                                 .bounds = {40, 30, 400, 300},
                                 .onActivate = "FormActivate",
                                 .onClose = "FormClose",
                                 .rows = kRows};

const FormLayout kFixedFormLayout{.name = "FixedForm",
                                  .caption = "Fixed form",
                                  .bounds = {60, 50, 400, 300},
                                  .borderIcons = false,
                                  .resizable = false,
                                  .onActivate = "FormActivate",
                                  .onClose = "FormClose",
                                  .rows = kRows};

const FormLayout kReadingsLikeLayout{.name = "ReadingsLike",
                                     .caption = "Readings-like",
                                     .bounds = {331, 20, 420, 314},
                                     .borderIcons = false,
                                     .onActivate = "FormActivate",
                                     .onClose = "FormClose",
                                     .rows = kRows};

TestForm::TestForm(const FormLayout& layout) : Form(layout) {
  // The build has to come first, since the lookups below need the controls to exist. The handlers
  // use eText and cbOption, which are null until those lookups are done, so no event of theirs may
  // run before then.
  buildOrAbort(handlers());
  buGo = &control<Button>("buGo");
  eText = &control<EditBox>("eText");
  laAuto = &control<Label>("laAuto");
  laFixed = &control<Label>("laFixed");
  laBold = &control<Label>("laBold");
  cbOption = &control<CheckBox>("cbOption");
  meLog = &control<Memo>("meLog");
  mePane = &control<Memo>("mePane");
  tiTick = &control<Timer>("tiTick");
}

void TestForm::thenFor(const std::string& name) {
  // Looking the name up with find leaves the map unchanged when the test stored nothing; indexing
  // would insert an empty function, and calling that throws.
  if (const auto it = then.find(name); it != then.end()) it->second();
}

EventHandler TestForm::record(const std::string& name, std::function<std::string()> detail) {
  // The name and detail are captured by value because the handler outlives this call. The detail
  // is worked out when the event fires, so typing "abc" records "eTextChange:abc".
  return [this, name, detail] {
    events.push_back(detail ? name + ":" + detail() : name);
    // Runs after the event is recorded, so any event that the stored function causes comes later
    // in the list.
    thenFor(name);
  };
}

// FormActivate only raises its counter: it adds nothing to the event list and runs no stored
// function.
HandlerTable TestForm::handlers() {
  return {
      .events = {{"buGoClick", record("buGoClick")},
                 {"eTextChange", record("eTextChange", [this] { return eText->text(); })},
                 {"cbOptionClick",
                  record("cbOptionClick", [this] { return cbOption->isChecked() ? "1" : "0"; })},
                 {"tiTickTimer", record("tiTickTimer")},
                 {"FormActivate", [this] { ++activations; }}},
      .close = {{"FormClose", [this](CloseAction& action) {
                   ++closes;
                   events.emplace_back("FormClose");
                   // The action is set before the stored function runs, so a function that changes
                   // closeAction affects the next close and not this one.
                   action = closeAction;
                   thenFor("FormClose");
                 }}}};
}

}  // namespace qtm614::testing
