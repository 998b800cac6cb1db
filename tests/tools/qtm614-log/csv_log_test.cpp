// A line cut short (a full disk, a file-size limit) is taken back only while it is still the end
// of the file: when another logger appended after it, cutting would take that logger's line.

#include "platform/csvlog/csv_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qtm614-log/csv_test_support.h"

namespace qtm614::logger {
namespace {

constexpr char kHeader[] = "a,b\r\n";
constexpr char kOther[] = "other,logger\r\n";

// Writes a line but for its last byte; with anotherWriter, a second descriptor on the file then
// appends a line of another logger before the write returns.
class ShortWriteLayer : public testing::CountingFileLayer {
 public:
  ShortWriteLayer(std::string path, bool anotherWriter)
      : path_(std::move(path)), anotherWriter_(anotherWriter) {}
  std::int64_t write(int fd, const char* data, std::size_t size, std::string& reason) override {
    if (std::string(data, size) == kHeader) return CountingFileLayer::write(fd, data, size, reason);
    const std::int64_t written = CountingFileLayer::write(fd, data, size - 1, reason);
    if (anotherWriter_) {
      const int other = ::open(path_.c_str(), O_WRONLY | O_APPEND);
      EXPECT_EQ(::write(other, kOther, sizeof kOther - 1), static_cast<ssize_t>(sizeof kOther - 1));
      ::close(other);
    }
    return written;
  }

 private:
  std::string path_;
  bool anotherWriter_;
};

TEST(CsvLogShortWrite, ThePartWrittenIsCutOnlyWhileItEndsTheFile) {
  for (const bool anotherWriter : {false, true}) {
    ::qtm614::testing::TempFolder folder{"qtm614-csv-"};
    const std::string path = folder.file("readings.csv");
    ShortWriteLayer layer(path, anotherWriter);
    csvlog::CsvLog log(path, kHeader, layer);
    const std::optional<std::string> failed = log.append("1,2\r\n");
    ASSERT_TRUE(failed.has_value());
    const std::string content = ::qtm614::testing::readFile(path);
    if (anotherWriter) {
      EXPECT_EQ(content, std::string(kHeader) + "1,2\r" + kOther);
      EXPECT_NE(failed->find("another writer appended after them"), std::string::npos) << *failed;
    } else {
      EXPECT_EQ(content, kHeader);
      EXPECT_EQ(failed->find("another writer"), std::string::npos) << *failed;
    }
  }
}

}  // namespace
}  // namespace qtm614::logger
