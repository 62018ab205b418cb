// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that other programs may have put where ours are expected (launchers' settings, our own
// cache and backups, Wine's registry), read without trusting them: a FIFO in a file's place must
// not block the read, a device must not feed it forever, and a huge file must not fill the memory.
// The kind and the size that count are those of the file opened, not of a name looked at before.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/plain_files.h"

namespace kvn {

// A call that a signal interrupted before it did anything is made again.
template <typename Call>
auto retryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return fd_; }
  // The close that reports whether written data reached the file. Linux releases the descriptor
  // even when close reports EINTR, so it is not retried; the callers flush before they close, so
  // an EINTR there loses nothing and counts as done.
  int release() {
    const int result = ::close(std::exchange(fd_, -1));
    return result != 0 && errno == EINTR ? 0 : result;
  }

 private:
  int fd_;
};

// The error of a file, or of a folder on its path, that is not there.
inline bool isMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

NotRegular kindOf(mode_t mode);
// Why a file of this mode is not read: "it is a FIFO"...
std::string notRegularText(mode_t mode);

struct OpenedFile {
  Descriptor fd;
  struct stat status {};  // of the file opened
  int error = 0;          // errno when it could not be opened or looked at; then nothing else holds
};

// Opens `file` for reading without waiting for a FIFO's writer or taking a terminal, and looks at
// what was opened.
OpenedFile openForReading(const std::filesystem::path& file);

// Reads `fd` to its end into `bytes`, which are made room for `expected` bytes at first and grow,
// should the file grow while it is read, to one byte past `cap` (at least `expected`) at most: a
// file that outgrew the cap shows as more than `cap` bytes. 0, or the errno of a failed read.
template <class Bytes>
int readToEnd(int fd, Bytes& bytes, std::size_t expected, std::size_t cap) {
  bytes.resize(expected + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > cap) break;
      bytes.resize(std::min(filled * 2, cap + 1));
    }
    const ssize_t n =
        retryOnSignal([&] { return ::read(fd, bytes.data() + filled, bytes.size() - filled); });
    if (n < 0) return errno;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return 0;
}

// Writes all of `text`; 0, or the errno of the write that failed (ENOSPC for one that wrote none).
int writeAll(int fd, std::string_view text);

struct SmallFile {
  std::optional<std::string> text;  // the whole file, when it could be read
  std::string problem;              // why not, when the file is there; empty when it is not there
};

// The text of `file` when it is a regular file of at most `limit` bytes.
SmallFile readSmallFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace kvn
