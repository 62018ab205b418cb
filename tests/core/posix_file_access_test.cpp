#include "data/posix_file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "data/errors.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The code of the IoError that `step` throws, or 0 when it throws none.
template <typename Step>
int ioErrorCode(Step step) {
  try {
    step();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

std::ptrdiff_t openDescriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class PosixFileAccessTest : public ::testing::Test {
 protected:
  PosixFileAccessTest() : files_(HostPathMapper(dir_.path())) {
    dir_.makeDir("dosdevices");
    fs::create_directory_symlink("../drive_c", dir_.path() / "dosdevices" / "c:");
    dir_.write("drive_c/GDATA/plain.dat", "abcdef");
  }
  fs::path gdata() const { return dir_.path() / "drive_c" / "GDATA"; }

  TempDir dir_;
  PosixFileAccess files_;
};

TEST_F(PosixFileAccessTest, OpenErrors) {
  dir_.write("drive_c/GDATA/readonly.dat", "abc");
  fs::permissions(gdata() / "readonly.dat", fs::perms(0444));
  fs::create_symlink("loop-b", gdata() / "loop-a");
  fs::create_symlink("loop-a", gdata() / "loop-b");

  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"C:\\GDATA\\missing.dat", 2},
      {"C:\\NoFolder\\plain.dat", 2},
      {"C:\\GDATA\\plain.dat\\x.dat", 3},
      {"C:\\GDATA\\" + std::string(300, 'a'), 3},
      {"C:\\GDATA\\loop-a", 3},
      {"C:\\GDATA\\readonly.dat", 5},  // refused even when root could write it
      {"C:\\GDATA", 5},
  };
  // In a batch the folder is opened once and each name looked up in it: the errors must still be
  // those of the whole path.
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "in a batch" : "alone");
    const std::ptrdiff_t before = openDescriptors();
    if (batch) files_.beginBatch();
    for (const auto& c : cases) {
      EXPECT_EQ(ioErrorCode([&] { files_.open(c.text); }), c.code) << c.text;
    }
    if (batch) files_.endBatch();
    EXPECT_EQ(openDescriptors(), before) << "a refused file or a folder was left open";
  }
  EXPECT_FALSE(fs::exists(gdata() / "missing.dat"));
}

TEST_F(PosixFileAccessTest, WritesAndReadsInPlace) {
  dir_.write("drive_c/GDATA/Other.dat", "uvwxyz");
  const auto writeThenRead = [&](const std::string& text, std::string_view payload) {
    const FileAccess::Handle h = files_.open(text);
    files_.write(h, bytes(payload));
    std::vector<std::uint8_t> buffer(6);
    files_.read(h, buffer);
    files_.close(h);
    return std::string(buffer.begin(), buffer.end());
  };
  // Folder and names in another case than on disk. In a batch the folder is looked up once; a
  // name that is not there as asked, or another folder, takes the whole mapping.
  EXPECT_EQ(writeThenRead("c:\\gdata\\PLAIN.DAT", "XYZ"), "XYZdef");
  files_.beginBatch();
  EXPECT_EQ(writeThenRead("c:\\gdata\\plain.dat", "Q"), "QYZdef");
  EXPECT_EQ(writeThenRead("c:\\gdata\\OTHER.DAT", "R"), "Rvwxyz");
  EXPECT_EQ(writeThenRead("C:\\GDATA\\plain.dat", "S"), "SYZdef");
  files_.endBatch();
  EXPECT_EQ(dir_.read("drive_c/GDATA/plain.dat"), "SYZdef");
  EXPECT_EQ(dir_.read("drive_c/GDATA/Other.dat"), "Rvwxyz");
}

TEST_F(PosixFileAccessTest, ShortReadKeepsTheBytesRead) {
  const FileAccess::Handle h = files_.open("C:\\GDATA\\plain.dat");
  std::vector<std::uint8_t> buffer(10, 0xEE);
  EXPECT_EQ(ioErrorCode([&] { files_.read(h, buffer); }), 100);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 6), bytes("abcdef"));
  files_.close(h);
}

TEST_F(PosixFileAccessTest, FullDiskGivesDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", gdata() / "full.dat");
  const FileAccess::Handle h = files_.open("C:\\GDATA\\full.dat");
  EXPECT_EQ(ioErrorCode([&] { files_.write(h, bytes("abcd")); }), 101);
  files_.close(h);
}

TEST_F(PosixFileAccessTest, OtherErrorsKeepTheirNumber) {
  EXPECT_EQ(ioErrorCode([&] { files_.close(-1); }), EBADF);
}

}  // namespace
}  // namespace kvn
