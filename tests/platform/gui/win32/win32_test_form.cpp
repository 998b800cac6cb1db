#include "tests/platform/gui/win32/win32_test_form.h"

#include "platform/gui/application.h"

namespace qtm614::testing {
namespace {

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
    {.name = "laBold",
     .kind = ControlKind::Label,
     .text = "Bold",
     .bounds = {200, 45, 50, 16},
     .font = FontKind::BoldSystem16,
     .autoSize = true},
    {.name = "cbOption",
     .kind = ControlKind::CheckBox,
     .text = "Option",
     .bounds = {10, 80, 100, 17},
     .tabOrder = 1,
     .handler = "cbOptionClick"},
    {.name = "meLog",
     .kind = ControlKind::Memo,
     .text = "first\nsecond\nthird",
     .bounds = {10, 100, 200, 120},
     .tabOrder = 3,
     .font = FontKind::FixedPitch13,
     .scrollBars = ScrollBars::Vertical,
     .anchors = kAnchorsAll},
    {.name = "tiTick",
     .kind = ControlKind::Timer,
     .intervalMs = 1,
     .enabled = false,
     .handler = "tiTickTimer"},
};

}  // namespace

const FormLayout kWin32TestLayout{.name = "TestForm",
                                  .caption = "Test form",
                                  .bounds = {40, 30, 400, 300},
                                  .onClose = "FormClose",
                                  .rows = kRows};

const FormLayout kWin32ReadingsLikeLayout{.name = "ReadingsLike",
                                          .caption = "Readings-like",
                                          .bounds = {331, 20, 420, 314},
                                          .borderIcons = false,
                                          .onClose = "FormClose",
                                          .rows = kRows};

Win32TestForm::Win32TestForm(const FormLayout& layout) : Form(layout) {
  buildOrAbort(handlers());
  buGo = &control<Button>("buGo");
  eText = &control<EditBox>("eText");
  laBold = &control<Label>("laBold");
  cbOption = &control<CheckBox>("cbOption");
  meLog = &control<Memo>("meLog");
  tiTick = &control<Timer>("tiTick");
}

EventHandler Win32TestForm::record(const std::string& name, std::function<std::string()> detail) {
  return [this, name, detail] {
    events.push_back(detail ? name + ":" + detail() : name);
    if (const auto it = then.find(name); it != then.end()) it->second();
  };
}

HandlerTable Win32TestForm::handlers() {
  return {
      .events = {{"buGoClick", record("buGoClick")},
                 {"eTextChange", record("eTextChange", [this] { return eText->text(); })},
                 {"cbOptionClick",
                  record("cbOptionClick", [this] { return cbOption->isChecked() ? "1" : "0"; })},
                 {"tiTickTimer", record("tiTickTimer")}},
      .close = {{"FormClose", [this](CloseAction&) {
                   events.emplace_back("FormClose");
                   if (const auto it = then.find("FormClose"); it != then.end()) it->second();
                 }}}};
}

Win32BackendTest::Win32BackendTest() { installBackend(&backend_); }

Win32BackendTest::~Win32BackendTest() {
  form_.reset();
  installBackend(nullptr);
}

std::unique_ptr<Win32TestForm> Win32BackendTest::makeShownForm(const FormLayout& layout) {
  auto form = std::make_unique<Win32TestForm>(layout);
  form->runCreate();
  form->show();
  processMessages();
  return form;
}

RECT placeOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  if (const HWND parent = GetParent(window)) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

LOGFONTW fontOf(HWND window) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  GetObjectW(handle, sizeof font, &font);
  return font;
}

std::wstring textOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace qtm614::testing
