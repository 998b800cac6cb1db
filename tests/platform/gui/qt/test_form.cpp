#include "tests/platform/gui/qt/test_form.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/gui/application.h"

namespace qtm614::testing {
namespace {

constexpr LayoutRow kRows[] = {
    {.name = "buGo",
     .kind = ControlKind::Button,
     .text = "Go",
     .bounds = {10, 10, 80, 25},
     .tabOrder = 1,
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
     .tabOrder = 2,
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

TestForm::TestForm(const FormLayout& layout) : Form(layout) {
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

HandlerTable TestForm::handlers() {
  auto record = [this](const char* name) { return [this, name] { events.emplace_back(name); }; };
  return {.events = {{"buGoClick", record("buGoClick")},
                     {"eTextChange",
                      [this] {
                        events.push_back("eTextChange:" + eText->text());
                        if (onTextChange) onTextChange();
                      }},
                     {"cbOptionClick", record("cbOptionClick")},
                     {"tiTickTimer", record("tiTickTimer")},
                     {"FormActivate", [this] { ++activations; }}},
          .close = {{"FormClose", [this](CloseAction& action) {
                       ++closes;
                       events.emplace_back("FormClose");
                       action = closeAction;
                     }}}};
}

int QtBackendTest::argc_ = 0;

QtBackendTest::QtBackendTest() { installBackend(&backend_); }

QtBackendTest::~QtBackendTest() {
  form_.reset();
  // Deferred deletions and posted events of this test go before the next one.
  QCoreApplication::processEvents();
  installBackend(nullptr);
}

int QtBackendTest::runGuardedMessageLoop() {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  return runMessageLoop();
}

std::unique_ptr<TestForm> QtBackendTest::makeShownForm(const FormLayout& layout) {
  auto form = std::make_unique<TestForm>(layout);
  form->runCreate();
  form->show();
  QCoreApplication::processEvents();
  return form;
}

}  // namespace qtm614::testing
