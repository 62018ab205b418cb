#include "data/posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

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

// -1 with errno set when the file cannot be opened.
int openReadWrite(int dir, const char* path) {
  return static_cast<int>(retryOnSignal([&] { return ::openat(dir, path, O_RDWR | O_CLOEXEC); }));
}

// The folder text and the file name of `path` when the name is a plain one; then mapping the
// path is mapping the folder, then looking the name up in it.
std::optional<std::pair<std::string_view, std::string>> folderAndName(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return std::nullopt;
  std::string name(path.substr(at + 1));
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::pair{path.substr(0, at), std::move(name)};
}

}  // namespace

FileAccess::Handle PosixFileAccess::open(const std::string& path) {
  int fd = batch_ ? openInFolder(path) : -1;
  if (fd < 0) fd = openReadWrite(AT_FDCWD, paths_.toOpenPath(path).c_str());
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

// Only a success counts: a name that is not there exactly may be there in another case, and an
// error must be the one that the whole mapping gives.
int PosixFileAccess::openInFolder(const std::string& path) {
  const auto parts = folderAndName(path);
  if (!parts) return -1;
  const int dir = folder(parts->first);
  return dir < 0 ? -1 : openReadWrite(dir, parts->second.c_str());
}

int PosixFileAccess::folder(std::string_view text) {
  if (folderKnown_ && text == folderText_) return folderFd_;
  forgetFolder();
  folderKnown_ = true;
  folderText_ = text;
  folderFd_ = ::open(paths_.toOpenPath(text).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return folderFd_;
}

void PosixFileAccess::forgetFolder() noexcept {
  // An O_PATH descriptor has nothing to flush, so its close has no failure worth reporting.
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  folderKnown_ = false;
}

void PosixFileAccess::beginBatch() {
  batch_ = true;
}

void PosixFileAccess::endBatch() noexcept {
  forgetFolder();
  batch_ = false;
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

std::string PosixFileAccess::hostPath(const std::string& path) const {
  const std::filesystem::path host = paths_.toHost(path);
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(host, ec);
  return (ec ? host : resolved).string();
}

void PosixFileAccess::close(Handle h) {
  // Linux releases the descriptor even when close reports EINTR, so a retry could close another.
  if (::close(h) != 0) fail(errno);
}

}  // namespace kvn
