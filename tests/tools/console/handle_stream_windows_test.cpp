// The console programs' text on a pipe: the UTF-8 bytes unchanged, never a character split
// between two writes (a console cannot be had under Wine without a display).

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "tools/console/console_stream_windows.h"

namespace {

using qtm614::console::HandleStreamBuffer;

class PipeTest : public ::testing::Test {
 protected:
  // The same thread writes and then reads, so the pipe asks for a 65536-byte buffer: with too
  // little room a write would block with nobody left to read.
  void SetUp() override { ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16)); }
  void TearDown() override {
    CloseHandle(readEnd);
    if (writeEnd != nullptr) CloseHandle(writeEnd);
  }
  // What has reached the pipe so far.
  std::string available() {
    std::string bytes;
    DWORD waiting = 0;
    // Looks before reading, because ReadFile on an empty pipe waits as long as the write end is
    // open. This way an empty pipe simply gives an empty string.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      std::string chunk(waiting, '\0');
      DWORD got = 0;
      if (!ReadFile(readEnd, chunk.data(), waiting, &got, nullptr)) break;
      bytes.append(chunk, 0, got);
    }
    return bytes;
  }

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
};

TEST_F(PipeTest, APipeIsNoConsoleAndGetsTheUtf8BytesAsTheyAre) {
  HandleStreamBuffer buffer(writeEnd);
  EXPECT_FALSE(buffer.isConsole());
  std::ostream out(&buffer);
  // The literal is broken before the C because a hex escape takes in every hex digit that follows:
  // \xB0C would be read as one escape.
  out << "C:\\Temp\\\xCE\xA9mega: \xE2\x80\x9C" << 21.5 << " \xC2\xB0"
      << "C\xE2\x80\x9D\n";
  EXPECT_EQ(available(),
            "C:\\Temp\\\xCE\xA9mega: \xE2\x80\x9C"
            "21.5 \xC2\xB0"
            "C\xE2\x80\x9D\n");
}

TEST_F(PipeTest, ACharacterWrittenInPiecesGoesOutWhole) {
  HandleStreamBuffer buffer(writeEnd);
  std::ostream out(&buffer);
  out << "ab\xE2\x82";
  out.flush();
  EXPECT_EQ(available(), "ab") << "the first two bytes of the euro sign were held back";
  out << "\xAC\n";
  // The "ab" was already taken from the pipe, so only the completed character and the line end are
  // left.
  EXPECT_EQ(available(), "\xE2\x82\xAC\n");
}

TEST_F(PipeTest, TextWithoutALineEndGoesOutAtTheEnd) {
  {
    // The inner block destroys the buffer while the pipe is still open, and that is what sends the
    // remaining text.
    HandleStreamBuffer buffer(writeEnd);
    std::ostream out(&buffer);
    out << "no line end";
    EXPECT_EQ(available(), "") << "written at a line end or a flush";
  }
  EXPECT_EQ(available(), "no line end");
}

}  // namespace
