// The vendor's library behind our entry points, with a stand-in IBFS32.DLL of our own installed
// into the Wine prefix's system folder: where it is loaded from, what a missing library or entry
// point gives, and that handles, argument and result widths and the calling convention hold.
// Each test runs in a process of its own (the library stays loaded for a run), one at a time.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/diagnostic_boxes.h"
#include "platform/msgbox/message_box.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "platform/tmex/tmex_api.h"
#include "tests/platform/tmex/level_rules.h"
#include "tests/windows/standin/standin.h"

namespace {

using qtm614::tmex::kNoDriver;

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\') + 1); }

std::wstring testFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return folderOf(path);
}

std::wstring systemCopy() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\IBFS32.DLL";
}

const std::wstring kStandIn = L"standin\\standin\\IBFS32.DLL";
const std::wstring kWithoutLevel = L"standin\\standin-without-level\\IBFS32.DLL";

class VendorLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No copy of an earlier test stays; this process has loaded none yet.
    if (GetFileAttributesW(systemCopy().c_str()) != INVALID_FILE_ATTRIBUTES) {
      ASSERT_TRUE(DeleteFileW(systemCopy().c_str())) << GetLastError();
    }
    qtm614::tmex::setDiagnosticSink([this](const qtm614::tmex::Diagnostic& d) {
      reported.emplace_back(std::string(d.cause) + ": " + std::string(d.text));
    });
  }
  void TearDown() override { qtm614::tmex::setDiagnosticSink({}); }

  static void install(const std::wstring& variant) {
    ASSERT_TRUE(CopyFileW((testFolder() + variant).c_str(), systemCopy().c_str(), FALSE))
        << GetLastError();
  }

  // The stand-in's scripting side, once our library has loaded it.
  struct StandIn {
    StandInScriptFn script = nullptr;
    StandInCallCountFn count = nullptr;
    StandInCallAtFn at = nullptr;
    std::vector<StandInCall> calls(const std::string& entry) const {
      std::vector<StandInCall> found;
      for (int i = 0; i < count(); ++i) {
        if (entry == at(i)->entry) found.push_back(*at(i));
      }
      return found;
    }
  };
  static StandIn standIn() {
    StandIn s;
    const HMODULE module = GetModuleHandleW(L"IBFS32.DLL");
    if (module == nullptr) return s;
    s.script = reinterpret_cast<StandInScriptFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "StandInScript")));
    s.count = reinterpret_cast<StandInCallCountFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "StandInCallCount")));
    s.at = reinterpret_cast<StandInCallAtFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "StandInCallAt")));
    return s;
  }
  // A session on the stand-in; the stand-in is then loaded.
  std::int32_t startOnStandIn() {
    install(kStandIn);
    const std::int32_t session = TMExtendedStartSession(2, 6, nullptr);
    EXPECT_GT(session, 0);
    return session;
  }

  std::vector<std::string> reported;
};

TEST_F(VendorLibraryTest, WithoutTheLibraryEveryVendorTypeHasNoDriverAndOneBoxSaysWhy) {
  std::vector<std::string> boxes;
  const auto previous =
      qtm614::installMessageBox([&](const std::string& text) { boxes.push_back(text); });
  installProgramDiagnostics();
  EXPECT_EQ(TMExtendedStartSession(1, 1, nullptr), kNoDriver);
  EXPECT_EQ(TMExtendedStartSession(3, 6, nullptr), kNoDriver);
  EXPECT_EQ(TMExtendedStartSession(1, 2, nullptr), kNoDriver);
  EXPECT_TRUE(boxes.empty()) << "a box opened inside a call";
  showPendingDiagnostics();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_NE(boxes[0].find("IBFS32.DLL"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("cannot be loaded"), std::string::npos) << boxes[0];
  // Type 5 falls back to our DS2480B driver, which finds no adapter on COM3 here: the port is
  // not available (0), not "no driver", and the library's absence is no news for it.
  boxes.clear();
  EXPECT_EQ(TMExtendedStartSession(3, qtm614::tmex::kDs2480bPortType, nullptr), 0);
  showPendingDiagnostics();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].rfind("cannot open COM3: ", 0), 0U) << boxes[0];
  qtm614::installMessageBox(previous);
}

TEST_F(VendorLibraryTest, ACopyBesideTheProgramOrInTheCurrentFolderIsNeverLoaded) {
  const std::wstring beside = testFolder() + L"IBFS32.DLL";
  ASSERT_TRUE(CopyFileW((testFolder() + kStandIn).c_str(), beside.c_str(), FALSE));
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring here = std::wstring(current) + L"\\IBFS32.DLL";
  CopyFileW((testFolder() + kStandIn).c_str(), here.c_str(), FALSE);
  EXPECT_EQ(TMExtendedStartSession(2, 6, nullptr), kNoDriver);
  EXPECT_EQ(GetModuleHandleW(L"IBFS32.DLL"), nullptr);
  DeleteFileW(beside.c_str());
  DeleteFileW(here.c_str());
}

TEST_F(VendorLibraryTest, AMissingEntryPointGivesNoDriverAndIsNamed) {
  install(kWithoutLevel);
  EXPECT_EQ(TMExtendedStartSession(2, 6, nullptr), kNoDriver);
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_NE(reported[0].find("vendor.library: "), std::string::npos) << reported[0];
  EXPECT_NE(reported[0].find("no entry point TMOneWireLevel"), std::string::npos) << reported[0];
  // Type 5 goes to our driver, and an installed library that cannot be used is worth a word.
  reported.clear();
  TMExtendedStartSession(3, qtm614::tmex::kDs2480bPortType, nullptr);
  ASSERT_FALSE(reported.empty());
  EXPECT_NE(reported[0].find("TMOneWireLevel"), std::string::npos) << reported[0];
}

TEST_F(VendorLibraryTest, ALaterSessionStartLoadsTheLibraryOnceItIsInstalled) {
  EXPECT_EQ(TMExtendedStartSession(2, 6, nullptr), kNoDriver);
  install(kStandIn);
  EXPECT_GT(TMExtendedStartSession(2, 6, nullptr), 0);
}

TEST_F(VendorLibraryTest, OurHandlesWrapTheirsAndTheirAnswersPassThrough) {
  const std::int32_t session = startOnStandIn();
  EXPECT_NE(session, kStandInFirstSession);
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  ASSERT_EQ(s.calls("TMExtendedStartSession").size(), 1U);
  const StandInCall start = s.calls("TMExtendedStartSession")[0];
  EXPECT_EQ(start.args[0], 2);
  EXPECT_EQ(start.args[1], 6);
  EXPECT_EQ(TMSetup(session), 1);
  ASSERT_EQ(s.calls("TMSetup").size(), 1U);
  EXPECT_EQ(s.calls("TMSetup")[0].args[0], kStandInFirstSession);
  // Their failure codes, whatever they are, come back unchanged.
  s.script("TMSetup", -13);
  EXPECT_EQ(TMSetup(session), -13);
  s.script("TMExtendedStartSession", -7);
  EXPECT_EQ(TMExtendedStartSession(4, 6, nullptr), -7);
  s.script("TMExtendedStartSession", 0);
  EXPECT_EQ(TMExtendedStartSession(4, 6, nullptr), 0);
  // A handle of ours that is not a session does not reach them.
  const int before = s.count();
  EXPECT_EQ(TMSetup(session + 1000), qtm614::tmex::kInvalidSession);
  EXPECT_EQ(s.count(), before);
  EXPECT_EQ(TMEndSession(session), 1);
  EXPECT_EQ(s.calls("TMEndSession").size(), 1U);
  EXPECT_EQ(TMSetup(session), qtm614::tmex::kInvalidSession);
}

// The program's normal exit ends their sessions that it left open, their pull-up back to normal
// first, and nothing more reaches them.
TEST_F(VendorLibraryTest, TheProgramsExitEndsTheirSessionsLeftOpenThePullUpFirst) {
  const std::int32_t session = startOnStandIn();
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  EXPECT_EQ(TMOneWireLevel(session, 0, 1, 0), 1);
  const int before = s.count();
  qtm614::tmex::endSessionsAtExit();
  ASSERT_EQ(s.count(), before + 2);
  const StandInCall* level = s.at(before);
  EXPECT_STREQ(level->entry, "TMOneWireLevel");
  EXPECT_EQ(level->args[0], kStandInFirstSession);
  EXPECT_EQ(level->args[1], qtm614::tmex::kLevelOperationSet);
  EXPECT_EQ(level->args[2], qtm614::tmex::kLevelNormal);
  EXPECT_EQ(level->args[3], qtm614::tmex::kPrimeNow);
  EXPECT_STREQ(s.at(before + 1)->entry, "TMEndSession");
  EXPECT_EQ(s.at(before + 1)->args[0], kStandInFirstSession);
  qtm614::tmex::endSessionsAtExit();
  EXPECT_EQ(s.count(), before + 2);
  EXPECT_EQ(TMSetup(session), qtm614::tmex::kInvalidSession);
}

TEST_F(VendorLibraryTest, SixteenBitArgumentsAndResultsKeepTheirWidth) {
  const std::int32_t session = startOnStandIn();
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  // The stand-in leaves junk in the upper half of EAX: a 32-bit read of the result would show it.
  EXPECT_EQ(TMTouchByte(session, 0x44), 0x44);
  s.script("TMTouchByte", -12);
  EXPECT_EQ(TMTouchByte(session, 0xBE), -12);
  s.script("TMTouchByte", 255);
  EXPECT_EQ(TMTouchByte(session, 0xFF), 255);
  const std::vector<StandInCall> touches = s.calls("TMTouchByte");
  ASSERT_EQ(touches.size(), 3U);
  EXPECT_EQ(touches[0].args[1], 0x44);
  EXPECT_EQ(touches[1].args[1], 0xBE);
  EXPECT_EQ(TMOneWireLevel(session, 0, 1, 0), 1);
  const std::vector<StandInCall> levels = s.calls("TMOneWireLevel");
  ASSERT_EQ(levels.size(), 1U);
  EXPECT_EQ(levels[0].args[0], kStandInFirstSession);
  EXPECT_EQ(levels[0].args[1], 0);
  EXPECT_EQ(levels[0].args[2], 1);
  EXPECT_EQ(levels[0].args[3], 0);
  std::int16_t rom[8] = {0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1};
  unsigned char state[64] = {};
  EXPECT_EQ(TMRom(session, state, rom), 1);
  ASSERT_EQ(s.calls("TMRom").size(), 1U);
  EXPECT_EQ(s.calls("TMRom")[0].args[1], 1);  // a state buffer was passed
  EXPECT_EQ(s.calls("TMRom")[0].args[2], 0x28);
  EXPECT_EQ(TMStrongAccess(session, state), 1);
  EXPECT_EQ(TMAccess(session, state), 1);
}

// The argument rules of every port type (tests/platform/tmex/level_rules.h): the program pulse
// and arguments out of range never reach the library; a read reaches it as 1, 0, 0, and its
// answers (the stand-in answers the level asked) pass through.
TEST_F(VendorLibraryTest, LevelArgumentsAreCheckedBeforeTheLibrary) {
  const std::int32_t session = startOnStandIn();
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  std::size_t looked = 0;
  qtm614::tmex::testing::expectLevelRules(
      session,
      [&] {
        const std::vector<StandInCall> all = s.calls("TMOneWireLevel");
        std::vector<qtm614::tmex::testing::DriverLevelCall> fresh;
        for (std::size_t i = looked; i < all.size(); ++i) {
          const auto arg = [&](int k) { return static_cast<std::int16_t>(all[i].args[k]); };
          fresh.push_back({arg(1), arg(2), arg(3), arg(2)});
        }
        looked = all.size();
        return fresh;
      },
      "vendor type 6");
}

// True when every call of entry came with the same stack pointer: made from one call site in
// a loop, a caller and callee that agree on who pops the arguments leave it where it was.
bool stackKeptAcross(const std::vector<StandInCall>& calls) {
  for (const StandInCall& c : calls) {
    if (c.esp != calls.front().esp) return false;
  }
  return calls.size() > 1;
}

TEST_F(VendorLibraryTest, EveryCallLeavesTheStackAsItFoundIt) {
  const std::int32_t session = startOnStandIn();
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  std::int16_t rom[8] = {0x28};
  unsigned char state[64] = {};
  for (int i = 0; i < 8; ++i) {
    TMSetup(session);
    TMRom(session, state, rom);
    TMStrongAccess(session, state);
    TMAccess(session, state);
    TMTouchByte(session, static_cast<std::int16_t>(i));
    TMOneWireLevel(session, 0, static_cast<std::int16_t>(i % 2), 0);
  }
  for (const char* entry :
       {"TMSetup", "TMRom", "TMStrongAccess", "TMAccess", "TMTouchByte", "TMOneWireLevel"}) {
    EXPECT_TRUE(stackKeptAcross(s.calls(entry))) << entry;
  }
}

// The check above, shown to catch a caller that declares the entry points cdecl: such a caller
// pops the arguments itself after the call, which the stdcall callee has popped already. The
// calls are made here as that caller's code makes them, with the stack pointer kept aside and put
// back at the end, so that the wrong pops cannot harm the test.
using TouchByteEntry = std::int16_t(__stdcall*)(std::int32_t, std::int16_t);

void touchAsACdeclCallerWould(TouchByteEntry touch, std::int32_t session) {
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl $1\n\tpushl %%edi\n\tcall *%%ebx\n\taddl $8, %%esp\n\t"
      "pushl $2\n\tpushl %%edi\n\tcall *%%ebx\n\taddl $8, %%esp\n\t"
      "pushl $3\n\tpushl %%edi\n\tcall *%%ebx\n\taddl $8, %%esp\n\t"
      "movl %%esi, %%esp"
      :
      : "b"(touch), "D"(session)
      : "eax", "ecx", "edx", "esi", "memory", "cc");
}

TEST_F(VendorLibraryTest, TheStackCheckCatchesACallerThatDeclaresTheEntryPointsCdecl) {
  startOnStandIn();
  const StandIn s = standIn();
  ASSERT_NE(s.count, nullptr);
  const auto touch = reinterpret_cast<TouchByteEntry>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"IBFS32.DLL"), "TMTouchByte")));
  ASSERT_NE(touch, nullptr);
  touchAsACdeclCallerWould(touch, kStandInFirstSession);
  EXPECT_FALSE(stackKeptAcross(s.calls("TMTouchByte")));
}

TEST_F(VendorLibraryTest, PortTypeZeroStaysOurSimulatedNetworks) {
  install(kStandIn);
  const std::int32_t session = TMExtendedStartSession(1, qtm614::tmex::kSimulatedPortType, nullptr);
  EXPECT_GT(session, 0);
  EXPECT_EQ(TMSetup(session), 1);
  EXPECT_EQ(GetModuleHandleW(L"IBFS32.DLL"), nullptr);  // not even loaded
  TMEndSession(session);
}

}  // namespace
