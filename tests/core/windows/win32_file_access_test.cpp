// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/win32_file_access.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "io_error_code.h"
#include "platform/platform.h"
#include "platform/windows/win32_text.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::ioErrorCode;
using test::TempDir;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class Win32FileAccessTest : public ::testing::Test {
 protected:
  Win32FileAccessTest() { dir_.write("GDATA/plain.dat", "abcdef"); }
  // The program's own path text of a file below the folder, in UTF-8.
  std::string text(const std::string& relative) const {
    return utf8((dir_.path() / pathFromUtf8(relative)).wstring());
  }

  TempDir dir_;
  Win32FileAccess files_;
};

TEST_F(Win32FileAccessTest, OpenErrorsAreTheSystemsCodes) {
  dir_.write("GDATA/readonly.dat", "abc");
  ASSERT_TRUE(
      ::SetFileAttributesW((dir_.path() / "GDATA/readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  const struct {
    std::string relative;
    int code;
  } cases[] = {
      {"GDATA\\missing.dat", ERROR_FILE_NOT_FOUND}, {"NoFolder\\plain.dat", ERROR_PATH_NOT_FOUND},
      {"GDATA\\readonly.dat", ERROR_ACCESS_DENIED}, {"GDATA", ERROR_ACCESS_DENIED},
      {"GDATA\\a?b.dat", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ioErrorCode([&] { files_.open(text(c.relative)); }), c.code) << c.relative;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "GDATA/missing.dat"));
  EXPECT_EQ(IoError(ERROR_PATH_NOT_FOUND).what(), std::string("Invalid filename"));
}

TEST_F(Win32FileAccessTest, WritesAndReadsInPlaceFromTheStart) {
  const FileAccess::Handle h = files_.open(text("GDATA\\plain.dat"));
  files_.write(h, bytes("XYZ"));
  // Neither the write nor an earlier read moves where the next one starts.
  files_.write(h, bytes("Q"));
  files_.flush(h);
  std::vector<std::uint8_t> buffer(6);
  files_.read(h, buffer);
  files_.read(h, buffer);
  files_.close(h);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "QYZdef");
  EXPECT_EQ(dir_.read("GDATA/plain.dat"), "QYZdef");
}

TEST_F(Win32FileAccessTest, NamesBeyondAsciiInEitherCase) {
  dir_.write(pathFromUtf8("\xc3\x9c"
                          "ber Spiel/Gdata.dat"),
             "abcdef");
  const FileAccess::Handle h =
      files_.open(text("\xc3\xbc"
                       "ber spiel\\GDATA.DAT"));
  files_.write(h, bytes("Z"));
  files_.close(h);
  EXPECT_EQ(dir_.read(pathFromUtf8("\xc3\x9c"
                                   "ber Spiel/Gdata.dat")),
            "Zbcdef");
}

TEST_F(Win32FileAccessTest, ShortReadKeepsTheBytesRead) {
  dir_.write("GDATA/empty.dat", "");
  const struct {
    std::string relative;
    std::string kept;
  } cases[] = {{"GDATA\\plain.dat", "abcdef"}, {"GDATA\\empty.dat", ""}};
  for (const auto& c : cases) {
    const FileAccess::Handle h = files_.open(text(c.relative));
    std::vector<std::uint8_t> buffer(10, 0xEE);
    EXPECT_EQ(ioErrorCode([&] { files_.read(h, buffer); }), 100) << c.relative;
    files_.close(h);
    std::vector<std::uint8_t> expected = bytes(c.kept);
    expected.resize(10, 0xEE);
    EXPECT_EQ(buffer, expected) << c.relative;
  }
}

// The game, or a second copy of this program, may hold the files open; a program that shares
// nothing keeps us out with its own code.
TEST_F(Win32FileAccessTest, SharesReadingAndWriting) {
  const std::wstring path = (dir_.path() / "GDATA/plain.dat").wstring();
  const auto holdOpen = [&](DWORD share) {
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                         0, nullptr);
  };

  const HANDLE shared = holdOpen(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  const FileAccess::Handle h = files_.open(text("GDATA\\plain.dat"));
  files_.write(h, bytes("S"));
  files_.close(h);
  ::CloseHandle(shared);

  const HANDLE exclusive = holdOpen(0);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ioErrorCode([&] { files_.open(text("GDATA\\plain.dat")); }), ERROR_SHARING_VIOLATION);
  ::CloseHandle(exclusive);
  EXPECT_EQ(dir_.read("GDATA/plain.dat"), "Sbcdef");
}

TEST_F(Win32FileAccessTest, ClosingWhatIsNotOpenKeepsItsCode) {
  EXPECT_EQ(ioErrorCode([&] { files_.close(0); }), ERROR_INVALID_HANDLE);
  EXPECT_EQ(ioErrorCode([&] { files_.flush(0); }), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace kvn
