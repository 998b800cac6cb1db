// What the Win32 backend shows of the neutral controls, and the input it delivers to them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/win32/win32_memo_peer.h"
#include "tests/platform/gui/win32/win32_test_form.h"

namespace qtm614::testing {
namespace {

using Events = std::vector<std::string>;

TEST_F(Win32BackendTest, WindowsStandAtTheLayoutsPlaceWithItsClientSize) {
  form_ = makeShownForm();
  const HWND window = win32Window(*form_);
  EXPECT_EQ(textOf(window), L"Test form");
  RECT outer{};
  // GetWindowRect measures the window with its frame, in screen coordinates. The layout's place is
  // the corner of that frame, while its size is meant for the client area.
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_TRUE(IsWindowVisible(window));
  // No owner: an owned window would stay above its owner.
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  EXPECT_NE(style & WS_SYSMENU, 0U);
}

TEST_F(Win32BackendTest, TheReadingsWindowHasASizingFrameAndNoBorderIconsAndNoOwner) {
  // Made first, this form is the main one. The readings window is the second, and must not become
  // owned by it.
  form_ = makeShownForm();
  auto readings = makeShownForm(kReadingsLikeLayout);
  const HWND window = win32Window(*readings);
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  EXPECT_EQ(style & WS_SYSMENU, 0U);  // without it there is no close, minimise or maximise box
  EXPECT_NE(style & WS_THICKFRAME, 0U);
  EXPECT_NE(style & WS_CAPTION, 0U);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 331);
  EXPECT_EQ(outer.top, 20);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 420);
  EXPECT_EQ(client.bottom, 314);
}

TEST_F(Win32BackendTest, ControlsShowTheirTextsStatesAndPlaces) {
  form_ = makeShownForm();
  const HWND go = win32Control(*form_->buGo);
  EXPECT_EQ(textOf(go), L"Go");
  // The window stands at 40,30, yet the button is expected at 10,10: a control's place counts from
  // the form's client area.
  const RECT place = placeOf(go);
  EXPECT_EQ(place.left, 10);
  EXPECT_EQ(place.top, 10);
  EXPECT_EQ(place.right - place.left, 80);
  EXPECT_EQ(place.bottom - place.top, 25);
  EXPECT_EQ(textOf(win32Control(*form_->eText)), L"start");
  form_->buGo->setCaption("Stop");
  form_->buGo->setEnabled(false);
  form_->laBold->setCaption("Bolder");
  form_->cbOption->setChecked(true);
  EXPECT_EQ(textOf(go), L"Stop");
  EXPECT_FALSE(IsWindowEnabled(go));
  EXPECT_EQ(textOf(win32Control(*form_->laBold)), L"Bolder");
  // Asks the native box itself, so this shows that the neutral state has reached the screen.
  EXPECT_EQ(SendMessageW(win32Control(*form_->cbOption), BM_GETCHECK, 0, 0), BST_CHECKED);
  // An auto-size label takes the width of its text; a longer text is wider.
  const int before = form_->laBold->bounds().width;
  form_->laBold->setCaption("Bolder and wider");
  EXPECT_GT(form_->laBold->bounds().width, before);
  // The native label must follow the neutral bounds when they grow with the caption.
  const RECT label = placeOf(win32Control(*form_->laBold));
  EXPECT_EQ(label.right - label.left, form_->laBold->bounds().width);
}

// Its height is its text's too, whatever the layout's row: the bold System face may need more
// than the 16 pixels its row has (19 under Wine's stand-in faces), and descenders must show.
TEST_F(Win32BackendTest, AnAutoSizeLabelIsAsTallAsItsText) {
  form_ = makeShownForm();
  const HWND bold = win32Control(*form_->laBold);
  const HDC dc = GetDC(bold);
  // A fresh device context has the default font selected; without the label's own font in it the
  // metrics would describe another face.
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bold, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(bold, dc);
  // tmHeight is ascent plus descent, so it leaves room for descenders whatever the caption is.
  EXPECT_EQ(form_->laBold->bounds().height, metrics.tmHeight);
  const RECT place = placeOf(bold);
  EXPECT_EQ(place.bottom - place.top, metrics.tmHeight);
  // The label grows downwards: its top stays where the layout put it.
  EXPECT_EQ(place.top, 45);
  form_->laBold->setCaption("gjpqy");
  EXPECT_EQ(placeOf(bold).bottom - placeOf(bold).top, metrics.tmHeight);
}

TEST_F(Win32BackendTest, FontsAreAskedForAsTheLayoutSays) {
  form_ = makeShownForm();
  const LOGFONTW bold = fontOf(win32Control(*form_->laBold));
  EXPECT_STREQ(bold.lfFaceName, L"System");
  // A negative lfHeight asks for the height of the characters, without the internal leading that a
  // positive cell height would include.
  EXPECT_EQ(bold.lfHeight, -16);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
  const LOGFONTW fixed = fontOf(win32Control(*form_->meLog));
  EXPECT_STREQ(fixed.lfFaceName, L"Courier New");
  EXPECT_EQ(fixed.lfHeight, -13);
  // The low two bits hold the pitch; the bits above them hold the font family.
  EXPECT_EQ(fixed.lfPitchAndFamily & 3, FIXED_PITCH);
  EXPECT_EQ(fixed.lfWeight, FW_NORMAL);
  EXPECT_EQ(fixed.lfCharSet, ANSI_CHARSET);
  EXPECT_EQ(fixed.lfQuality, DRAFT_QUALITY);
  const auto guiFont = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const HWND control :
       {win32Control(*form_->buGo), win32Control(*form_->eText), win32Control(*form_->cbOption)}) {
    // Comparing handles shows that these controls use the stock object itself and not a font made
    // to look like it.
    EXPECT_EQ(static_cast<WPARAM>(SendMessageW(control, WM_GETFONT, 0, 0)), guiFont);
  }
}

TEST_F(Win32BackendTest, TabGoesThroughTheControlsInTheLayoutsTabOrder) {
  form_ = makeShownForm();
  const HWND window = win32Window(*form_);
  // Created as buGo, eText, the labels, cbOption, meLog, mePane; tab orders eText 0, cbOption 1,
  // buGo 2, mePane 3, meLog 4.
  const std::vector<HWND> expected = {win32Control(*form_->eText), win32Control(*form_->cbOption),
                                      win32Control(*form_->buGo), win32Control(*form_->mePane),
                                      win32Control(*form_->meLog)};
  // GetNextDlgTabItem goes by the z-order of the child windows and knows no tab numbers, so the
  // backend has to arrange the windows to match the layout. A null start gives the first tab stop.
  HWND at = GetNextDlgTabItem(window, nullptr, FALSE);
  for (const HWND next : expected) {
    EXPECT_EQ(at, next);
    EXPECT_NE(GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP, 0);
    at = GetNextDlgTabItem(window, at, FALSE);
  }
  EXPECT_EQ(at, expected.front());  // round again
  EXPECT_EQ(GetWindowLongW(win32Control(*form_->laBold), GWL_STYLE) & WS_TABSTOP, 0);
  // Shift+Tab goes back.
  EXPECT_EQ(GetNextDlgTabItem(window, expected.front(), TRUE), expected.back());
}

TEST_F(Win32BackendTest, AClickReachesTheButtonsHandlerUnlessItIsDisabled) {
  form_ = makeShownForm();
  const HWND go = win32Control(*form_->buGo);
  // BM_CLICK acts as a press and a release, and SendMessage returns only after the handler has
  // run, so the events can be checked at once.
  SendMessageW(go, BM_CLICK, 0, 0);
  EXPECT_EQ(form_->events, Events{"buGoClick"});
  form_->buGo->setEnabled(false);
  SendMessageW(go, BM_CLICK, 0, 0);
  EXPECT_EQ(form_->events, Events{"buGoClick"});
}

TEST_F(Win32BackendTest, ACheckBoxClickTogglesItOnce) {
  form_ = makeShownForm();
  const HWND box = win32Control(*form_->cbOption);
  SendMessageW(box, BM_CLICK, 0, 0);
  SendMessageW(box, BM_CLICK, 0, 0);
  // If the native box and the neutral control both toggled on one click, the two would cancel out
  // and the first event would not report 1.
  EXPECT_EQ(form_->events, (Events{"cbOptionClick:1", "cbOptionClick:0"}));
  EXPECT_FALSE(form_->cbOption->isChecked());
}

TEST_F(Win32BackendTest, TypingReachesTheEditBoxAsItsNewText) {
  form_ = makeShownForm();
  const HWND edit = win32Control(*form_->eText);
  // WM_SETTEXT replaces the whole text, as a paste over everything would, and the edit box reports
  // one change for it.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12"));
  // Puts the caret behind the "12", so that the typed character is appended and gives "123".
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, WM_CHAR, L'3', 0);
  EXPECT_EQ(form_->eText->text(), "123");
  EXPECT_EQ(form_->events, (Events{"eTextChange:12", "eTextChange:123"}));
}

TEST_F(Win32BackendTest, TextSetFromCodeFiresOnceAndTheSameTextNotAtAll) {
  form_ = makeShownForm();
  form_->eText->setText("abc");
  form_->eText->setText("abc");
  EXPECT_EQ(form_->events, Events{"eTextChange:abc"});
  EXPECT_EQ(textOf(win32Control(*form_->eText)), L"abc");
  // A handler that rewrites the text nests: the outer call sees the inner text.
  form_->then["eTextChange"] = [this] {
    if (form_->eText->text() == "x") form_->eText->setText("y");
  };
  form_->eText->setText("x");
  EXPECT_EQ(form_->events, (Events{"eTextChange:abc", "eTextChange:x", "eTextChange:y"}));
  // The outer call must not write its own "x" into the edit box after the handler has put "y"
  // there.
  EXPECT_EQ(textOf(win32Control(*form_->eText)), L"y");
}

TEST_F(Win32BackendTest, TextSetFromCodeIsNotTakenBackAsTyping) {
  form_ = makeShownForm();
  // A byte that is no UTF-8 shows as a replacement character; read back, that would be another
  // text, and a second change event would overwrite the one the program set.
  const std::string latin1 = "25\xB0";
  form_->eText->setText(latin1);
  EXPECT_EQ(form_->events, Events{"eTextChange:" + latin1});
  EXPECT_EQ(form_->eText->text(), latin1);
}

TEST_F(Win32BackendTest, TheCloseBoxRunsTheCloseSequence) {
  form_ = makeShownForm();
  const HWND window = win32Window(*form_);
  // WM_CLOSE is what a click on the close box ends in.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(form_->events, Events{"FormClose"});
  EXPECT_TRUE(form_->isClosed());
  // The window is only hidden; it lives as long as the form does.
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(backend_.quitRequested());
}

TEST_F(Win32BackendTest, AMemoShowsItsLinesWithoutHoldingThem) {
  form_ = makeShownForm();
  const HWND list = win32Control(*form_->meLog);
  // An owner-data list box: it knows how many lines there are, not what they say.
  EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & LBS_NODATA, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  form_->meLog->clearLines();
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  for (int i = 0; i < 500; ++i) form_->meLog->insertLine(0, "line " + std::to_string(i));
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 500);
  // A view that stands at the top stays there, so the newest line is in sight.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  // Scrolled down, the lines on show stay on show as new ones go in at the top.
  SendMessageW(list, LB_SETTOPINDEX, 40, 0);
  // Read back instead of assumed: the list box limits the top row to what it can scroll to.
  const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  ASSERT_GT(top, 0);
  form_->meLog->insertLine(0, "newest");
  // One line went in above, so the line that was on top now has an index one higher.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top + 1);
}

TEST_F(Win32BackendTest, AMemoDrawsAgainOnlyWhenThePumpRunsAfterItsLinesChanged) {
  form_ = makeShownForm();
  const HWND list = win32Control(*form_->meLog);
  const auto* peer = dynamic_cast<const Win32MemoPeer*>(form_->meLog->peer());
  ASSERT_NE(peer, nullptr);
  const auto drawing = [peer] { return !peer->redrawSuspended(); };
  // Finishes the drawing that is due from making the form, so that the suspension seen below comes
  // from the inserts alone.
  backend_.processMessages();
  ASSERT_TRUE(drawing());
  for (int i = 0; i < 200; ++i) form_->meLog->insertLine(0, "line " + std::to_string(i));
  // The first change suspends drawing and the pump resumes it, so 200 inserts in a row do not each
  // redraw the list.
  EXPECT_FALSE(drawing());
  // Only drawing waits: the count is already right, 3 lines from the layout and 200 new ones.
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 203);
  backend_.processMessages();
  EXPECT_TRUE(drawing());
  form_->meLog->clearLines();
  EXPECT_FALSE(drawing());
  backend_.processMessages();
  EXPECT_TRUE(drawing());
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Win32BackendTest, SelectedMemoLinesStaySelectedAsLinesGoInAndAreCopiedFromTheStore) {
  form_ = makeShownForm();
  const HWND list = win32Control(*form_->meLog);
  SendMessageW(list, LB_SETSEL, TRUE, 1);  // "second"
  form_->meLog->insertLine(0, "zeroth");
  // "second" has moved from row 1 to row 2 and its selection with it. The count of 1 below shows
  // that row 1 did not stay selected as well.
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 2, 0), TRUE);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
  SetFocus(list);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // Sent messages do not change the thread's key state, so Ctrl is set in it by hand; the high
  // bit, 0x80, means the key is down.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(list, WM_KEYDOWN, 'A', 0);
  keys[VK_CONTROL] = 0;
  // Releases Ctrl again, or later key messages on this thread would be taken as Ctrl combinations.
  SetKeyboardState(keys);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 4);
  const auto* peer = dynamic_cast<const Win32MemoPeer*>(form_->meLog->peer());
  ASSERT_NE(peer, nullptr);
  // The list box holds no strings, so the text can only come from the line store; the lines are
  // joined by CR LF as Windows text expects.
  EXPECT_EQ(peer->selectedText(), "zeroth\r\nfirst\r\nsecond\r\nthird");
}

TEST_F(Win32BackendTest, ANestedPumpThatMeetsQuitLeavesItForTheLoopAndReturns) {
  form_ = makeShownForm();
  PostQuitMessage(7);
  backend_.processMessages();  // returns instead of taking the re-posted message forever
  MSG msg{};
  // The quit message must still be there with its exit code 7. PM_REMOVE also takes it out of the
  // queue, so that it cannot end a loop in a later test.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7U);
}

TEST_F(Win32BackendTest, TheMessageLoopEndsWhenTheMainFormCloses) {
  form_ = makeShownForm();
  // The click arrives through the loop; its handler closes the main form.
  form_->then["buGoClick"] = [this] { form_->close(); };
  PostMessageW(win32Control(*form_->buGo), BM_CLICK, 0, 0);
  EXPECT_EQ(backend_.runMessageLoop(), 0);
  EXPECT_EQ(form_->events, (Events{"buGoClick", "FormClose"}));
}

TEST_F(Win32BackendTest, AWindowDestroyedByAHandlerIsNotTouchedAfterwards) {
  form_ = makeShownForm();
  auto second = makeShownForm(kReadingsLikeLayout);
  const HWND window = win32Window(*second);
  second->then["buGoClick"] = [&second] {
    // The nested pump runs first, so the window is destroyed with both the button's click and a
    // message pump begun in its handler.
    processMessages();
    second.reset();  // the window whose button is being clicked
  };
  // The call returns through the window procedures of the button and the form that the handler has
  // just destroyed.
  SendMessageW(win32Control(*second->buGo), BM_CLICK, 0, 0);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(IsWindow(window));
  // Handles what is still queued; nothing in it may lead back to the destroyed form.
  backend_.processMessages();
}

// Watches for the message box: what owns it and which windows take input while it is open; then
// answers it.
struct BoxWatch {
  // A hook procedure is a plain function that gets no pointer to an object, so all the state is
  // static and only one BoxWatch can be in use at a time.
  static inline HHOOK hook = nullptr;
  static inline HWND owner = nullptr;
  static inline std::vector<HWND> checked;
  static inline std::vector<bool> enabledWhileOpen;
  static inline bool seen = false;
  static inline int answer = IDOK;
  static inline std::vector<std::wstring> texts;
  static inline bool buttonsFit = true;

  static LRESULT CALLBACK onEvent(int code, WPARAM w, LPARAM l) {
    // HCBT_ACTIVATE comes just before a window is activated, with its handle in w. Only the first
    // dialog is recorded; seen shuts out later activations.
    if (code == HCBT_ACTIVATE && !seen) {
      const auto box = reinterpret_cast<HWND>(w);
      wchar_t name[16] = {};
      GetClassNameW(box, name, 16);
      // "#32770" is the system's window class for dialogs, message boxes included.
      if (std::wstring_view(name) == L"#32770") {
        seen = true;
        owner = GetWindow(box, GW_OWNER);
        // The states are recorded in the order of checked, so a test can compare them as one list.
        for (const HWND window : checked) enabledWhileOpen.push_back(IsWindowEnabled(window));
        EnumChildWindows(box, &readChild, 0);
        // Posted and not sent: the box must first finish its activation and then take the answer
        // from its own message loop.
        PostMessageW(box, WM_COMMAND, answer, 0);
      }
    }
    // A nonzero result would forbid the activation, so the result of the next hook is passed on.
    return CallNextHookEx(hook, code, w, l);
  }
  // Each text the box shows, and whether every button is wide enough for its text.
  static BOOL CALLBACK readChild(HWND child, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    const std::wstring text = textOf(child);
    // Children without a text, such as an icon, are skipped; TRUE keeps the enumeration going.
    if (text.empty()) return TRUE;
    texts.push_back(text);
    if (std::wstring_view(name) == L"Button") {
      const HDC dc = GetDC(child);
      const HGDIOBJ old =
          SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      SelectObject(dc, old);
      ReleaseDC(child, dc);
      RECT r{};
      GetClientRect(child, &r);
      // Asks for 8 pixels beyond the text: a text 60 pixels wide needs a button with at least 68
      // inside.
      if (r.right < size.cx + 8) buttonsFit = false;
    }
    return TRUE;
  }
  // Clears what an earlier watch left behind, since the static state outlives each object, and
  // sets the hook last so that the callback sees only fresh state. The hook covers the current
  // thread alone.
  explicit BoxWatch(std::vector<HWND> windows, int boxAnswer = IDOK) {
    texts.clear();
    buttonsFit = true;
    checked = std::move(windows);
    enabledWhileOpen.clear();
    seen = false;
    owner = nullptr;
    answer = boxAnswer;
    hook = SetWindowsHookExW(WH_CBT, &onEvent, nullptr, GetCurrentThreadId());
  }
  ~BoxWatch() { UnhookWindowsHookEx(hook); }
};

TEST_F(Win32BackendTest, AMessageBoxIsOwnedByTheMainWindowAndNoWindowTakesInputMeanwhile) {
  form_ = makeShownForm();
  auto readings = makeShownForm(kReadingsLikeLayout);
  const HWND main = win32Window(*form_);
  const HWND other = win32Window(*readings);
  {
    // The inner block removes the hook before the later checks; the recorded values stay readable
    // because they are static.
    BoxWatch watch({main, other});
    showModalMessage("Nothing\rto see");
    // Without a box seen, the owner and the list of states would be left empty, and comparing them
    // would say nothing.
    ASSERT_TRUE(BoxWatch::seen);
    EXPECT_EQ(BoxWatch::owner, main);
    // The second window must be disabled too: a message box by itself disables only its owner.
    EXPECT_EQ(BoxWatch::enabledWhileOpen, (std::vector<bool>{false, false}));
  }
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(other));
}

// One question, in the text alone, and two buttons named by what they do, each wide enough.
TEST_F(Win32BackendTest, TheFailedSaveBoxAnswersTryAgainOrCloseWithoutSaving) {
  form_ = makeShownForm();
  {
    // The box is answered by button identifiers: IDYES stands for trying again and IDNO, further
    // down, for closing without saving.
    BoxWatch watch({}, IDYES);
    EXPECT_EQ(askModalAfterFailedSave("Not saved.\rTry again, or close without saving?"),
              SaveFailedChoice::TryAgain);
    std::vector<std::wstring> texts = BoxWatch::texts;
    // Sorted, so that the order in which Windows lists the children does not matter. The message's
    // \r is expected as a line feed.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Close without saving",
                                                L"Not saved.\nTry again, or close without saving?",
                                                L"Try again"}));
    EXPECT_TRUE(BoxWatch::buttonsFit);
  }
  {
    BoxWatch watch({}, IDNO);
    EXPECT_EQ(askModalAfterFailedSave("cannot save"), SaveFailedChoice::CloseWithoutSaving);
  }
}

TEST_F(Win32BackendTest, TimersTickInsideAMessageBox) {
  form_ = makeShownForm();
  // The box is answered by the timer's first tick, so it returns only if timers tick inside it.
  form_->then["tiTickTimer"] = [this] {
    // Switched off first, so that exactly one tick is recorded however long the box takes to
    // close.
    form_->tiTick->setEnabled(false);
    if (const HWND box = FindWindowW(L"#32770", nullptr)) PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  form_->tiTick->setEnabled(true);
  // Blocks until the handler above has posted the answer.
  showModalMessage("waiting for a tick");
  EXPECT_EQ(form_->events, Events{"tiTickTimer"});
}

}  // namespace
}  // namespace qtm614::testing
