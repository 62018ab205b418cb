#include "data/posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/errors.h"

namespace kvn {

namespace {

int windowsCode(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
      return 5;
    case ENOSPC:
    case EDQUOT:
      return 101;
    default:
      return err;
  }
}

[[noreturn]] void fail(int err) {
  throw IoError(windowsCode(err));
}

// Root may write to any file, but a file nobody may write is one the user marked read-only, and
// the program must not change it.
bool refused(const struct stat& st) {
  return S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0);
}

template <typename Call>
ssize_t retryOnSignal(Call call) {
  ssize_t n;
  do {
    n = call();
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

FileAccess::Handle PosixFileAccess::open(const std::string& path) {
  const std::string host = paths_.toHost(path).string();
  const int fd =
      static_cast<int>(retryOnSignal([&] { return ::open(host.c_str(), O_RDWR | O_CLOEXEC); }));
  if (fd < 0) fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fail(err);
  }
  if (refused(st)) {
    ::close(fd);
    throw IoError(5);
  }
  return fd;
}

void PosixFileAccess::read(Handle h, std::span<std::uint8_t> buffer) {
  const ssize_t n = retryOnSignal([&] { return ::pread(h, buffer.data(), buffer.size(), 0); });
  if (n < 0) fail(errno);
  if (static_cast<std::size_t>(n) < buffer.size()) throw IoError(100);
}

void PosixFileAccess::write(Handle h, std::span<const std::uint8_t> buffer) {
  const ssize_t n = retryOnSignal([&] { return ::pwrite(h, buffer.data(), buffer.size(), 0); });
  if (n < 0) fail(errno);
  if (static_cast<std::size_t>(n) < buffer.size()) throw IoError(101);
}

void PosixFileAccess::close(Handle h) {
  // Linux releases the descriptor even when close reports EINTR, so a retry could close another.
  if (::close(h) != 0) fail(errno);
}

}  // namespace kvn
