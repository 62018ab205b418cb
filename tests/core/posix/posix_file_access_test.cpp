// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "io_error_code.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::ioErrorCode;
using test::TempDir;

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
  fs::create_symlink("/dev/zero", gdata() / "device.dat");
  ASSERT_EQ(::mkfifo((gdata() / "fifo.dat").c_str(), 0666), 0);
  // The same file as a network path through the host's root, as it was once reached.
  std::string unc = (gdata() / "plain.dat").string();
  std::replace(unc.begin(), unc.end(), '/', '\\');

  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"C:\\GDATA\\missing.dat", 2},
      {"C:\\NoFolder\\plain.dat", 3},  // a folder on the way is missing
      {"C:\\GDATA\\plain.dat\\x.dat", 3},
      {"C:\\GDATA\\" + std::string(300, 'a'), 3},
      {"C:\\GDATA\\loop-a", 1921},
      {"C:\\GDATA\\readonly.dat", 5},  // refused even when root could write it
      {"C:\\GDATA", 5},
      {"C:\\GDATA\\device.dat", 5},  // only regular files are rule files
      {"C:\\GDATA\\fifo.dat", 5},
      {"\\" + unc, 53},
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
    files_.flush(h);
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

// A file-size limit makes the write come short, as a full disk does.
TEST_F(PosixFileAccessTest, ShortWriteGivesDiskFull) {
  const FileAccess::Handle h = files_.open("C:\\GDATA\\plain.dat");
  {
    const test::FileSizeLimit limit(4);
    EXPECT_EQ(ioErrorCode([&] { files_.write(h, bytes("ABCDEF")); }), 101);
  }
  files_.close(h);
  EXPECT_EQ(dir_.read("drive_c/GDATA/plain.dat"), "ABCDef");
}

// A flush that fails is an error of the save, with the code of the system's error.
TEST_F(PosixFileAccessTest, AFlushThatFailsKeepsItsCode) {
  EXPECT_EQ(ioErrorCode([&] { files_.flush(-1); }), 6);
}

// Host errors read as Wine reports them, and never as another code of the program's table.
TEST(WindowsErrorCode, MapsHostErrorsAsWine) {
  const struct {
    int err;
    int code;
    std::string message;
  } cases[] = {
      {ENOENT, 2, "File not found"},
      {ENOTDIR, 3, "Invalid filename"},
      {EMFILE, 4, "Too many open files"},
      {EACCES, 5, "File access denied"},
      {EPERM, 5, "File access denied"},
      {EROFS, 5, "File access denied"},
      {ENOSPC, 101, "Disk full"},
      {EIO, 21, "I/O error 21"},  // once "File access denied"
      {EBADF, 6, "I/O error 6"},
      {EINTR, 0x20000000 | EINTR, "I/O error 536870916"},  // once "Too many open files"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsErrorCode(c.err), c.code) << c.err;
    EXPECT_EQ(IoError(windowsErrorCode(c.err)).what(), c.message) << c.err;
  }
  const std::set<int> tableCodes{2, 3, 4, 5, 100, 101, 106};
  const std::set<int> meantForTheTable{ENOENT, ENXIO, ENOTDIR, ENAMETOOLONG, EMFILE, ENFILE,
                                       EACCES, EPERM, EROFS,   EISDIR,       ENOSPC, EDQUOT};
  for (int err = 1; err < 200; ++err) {
    EXPECT_EQ(tableCodes.count(windowsErrorCode(err)) != 0, meantForTheTable.count(err) != 0)
        << "errno " << err << " gives " << windowsErrorCode(err);
  }
  EXPECT_EQ(ioErrorCode([] { PosixFileAccess(HostPathMapper("/")).close(-1); }), 6);
}

}  // namespace
}  // namespace kvn
