// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "platform/posix/descriptors.h"

namespace kvn {

namespace {

// Windows error codes by name, for the table below.
enum : int {
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotReady = 21,
  kSharingViolation = 32,
  kNotSupported = 50,
  kInvalidParameter = 87,
  kDiskFull = 101,  // the program's code for a short write, not Windows' 112
  kSemTimeout = 121,
  kDirNotEmpty = 145,
  kBusy = 170,
  kPipeNotConnected = 233,
  kNoAccess = 998,
  kCantResolveFilename = 1921,
};

// Wine's mapping (dlls/ntdll/unix/file.c errno_to_status, then RtlNtStatusToDosError). Opens go
// through wineserver, which reports a busy executable as a sharing violation and a folder as
// access denied. A name too long is the path Windows cannot find.
constexpr std::pair<int, int> kErrnoCodes[] = {
    {EAGAIN, kSharingViolation},
    {ETXTBSY, kSharingViolation},
    {EBADF, kInvalidHandle},
    {EBUSY, kBusy},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EPERM, kAccessDenied},
    {EROFS, kAccessDenied},
    {EACCES, kAccessDenied},
    {EISDIR, kAccessDenied},
    {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound},
    {ENOENT, kFileNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EINVAL, kInvalidParameter},
    {ENOTEMPTY, kDirNotEmpty},
    {EPIPE, kPipeNotConnected},
    {ECONNRESET, kPipeNotConnected},
    {EIO, kNotReady},
    {ENOMEDIUM, kNotReady},
    {ENXIO, kFileNotFound},
    {ENOTTY, kNotSupported},
    {EOPNOTSUPP, kNotSupported},
    {EFAULT, kNoAccess},
    {ESPIPE, kInvalidFunction},
    {ELOOP, kCantResolveFilename},
    {ETIME, kSemTimeout},
};

constexpr int kApplicationErrorBit = 0x20000000;

[[noreturn]] void fail(int err) {
  throw IoError(windowsErrorCode(err));
}

bool isFolder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing folder on the way (path not found) from a missing file.
[[noreturn]] void failOpening(int err, const std::filesystem::path& host) {
  if (err == ENOENT && !isFolder(host.parent_path())) throw IoError(kPathNotFound);
  fail(err);
}

// Only regular files are rule files. Root may write to any file, but a file nobody may write is
// one the user marked read-only, and the program must not change it.
bool refused(const struct stat& st, OpenFor mode) {
  if (!S_ISREG(st.st_mode)) return true;
  return mode == OpenFor::ReadingAndWriting && (st.st_mode & 0222) == 0;
}

// glibc's fstat asks for the status of an empty name relative to the descriptor (newfstatat
// with AT_EMPTY_PATH); the plain system call takes the descriptor alone, and costs less.
int fstatDescriptor(int fd, struct stat* st) {
#ifdef SYS_fstat
  return static_cast<int>(::syscall(SYS_fstat, fd, st));
#else
  return ::fstat(fd, st);
#endif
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

int windowsErrorCode(int err) {
  for (const auto& [host, code] : kErrnoCodes) {
    if (host == err) return code;
  }
  return kApplicationErrorBit | err;
}

std::filesystem::path PosixFileAccess::openPath(std::string_view path) const {
  if (paths_) return paths_->toOpenPath(path);
  // The folder holds the files itself: only the name counts.
  return hostFolder_ / nameInFolder(hostFolder_, path.substr(path.find_last_of("\\/") + 1));
}

FileAccess::Handle PosixFileAccess::open(const std::string& path) {
  int fd = batch_ ? openInFolder(path) : -1;
  if (fd < 0) {
    const std::filesystem::path host = openPath(path);
    fd = openAt(AT_FDCWD, host.c_str());
    if (fd < 0) failOpening(errno, host);
  }
  struct stat st {};
  if (fstatDescriptor(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fail(err);
  }
  if (refused(st, mode_)) {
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
  return dir < 0 ? -1 : openAt(dir, parts->second.c_str());
}

// -1 with errno set when the file cannot be opened.
int PosixFileAccess::openAt(int dir, const char* path) const {
  const int flags = (mode_ == OpenFor::Reading ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  return retryOnSignal([&] { return ::openat(dir, path, flags); });
}

int PosixFileAccess::folder(std::string_view text) {
  if (folderKnown_ && text == folderText_) return folderFd_;
  forgetFolder();
  folderKnown_ = true;
  folderText_ = text;
  const std::filesystem::path host = folderPath(text);
  folderFd_ = retryOnSignal([&] { return ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  // The folder may have moved since it was mapped; the next batch maps it again.
  if (folderFd_ < 0) mapped_.reset();
  return folderFd_;
}

std::filesystem::path PosixFileAccess::folderPath(std::string_view text) {
  if (!paths_) return hostFolder_;
  const auto stillMissing = [](const std::filesystem::path& exact) {
    struct stat st {};
    return ::lstat(exact.c_str(), &st) != 0 && errno == ENOENT;
  };
  if (!mapped_ || mapped_->text != text ||
      !std::all_of(mapped_->host.caseless.begin(), mapped_->host.caseless.end(), stillMissing)) {
    mapped_ = MappedFolder{std::string(text), paths_->toOpenPathAndChoices(text)};
  }
  return mapped_->host.path;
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

// The data alone: a rule file is written within its length, so no metadata a read needs changes.
void PosixFileAccess::flush(Handle h) {
  if (retryOnSignal([&] { return ::fdatasync(static_cast<int>(h)); }) != 0) fail(errno);
}

std::uint64_t PosixFileAccess::size(Handle h) {
  struct stat st {};
  if (fstatDescriptor(static_cast<int>(h), &st) != 0) fail(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

std::string PosixFileAccess::hostPath(const std::string& path) const {
  const std::filesystem::path host = paths_ ? paths_->toHost(path) : openPath(path);
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(host, ec);
  return (ec ? host : resolved).string();
}

void PosixFileAccess::close(Handle h) {
  // Linux releases the descriptor even when close reports EINTR, so a retry could close another;
  // and since a save flushes before it closes, nothing written is lost with it.
  if (::close(static_cast<int>(h)) != 0 && errno != EINTR) fail(errno);
}

}  // namespace kvn
