// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <system_error>

#include "base/errors.h"
#include "platform/plain_files.h"
#include "platform/posix/descriptors.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failOn(const char* step, const fs::path& path, int err) {
  throw fs::filesystem_error(step, path, std::error_code(err, std::generic_category()));
}

[[noreturn]] void failReading(const fs::path& file, int err) {
  throw Error(unreadableText(file, std::generic_category().message(err)));
}

// Refuses anything but a regular file of at most `maxBytes`.
void check(const fs::path& file, const struct stat& st, std::size_t maxBytes) {
  if (!S_ISREG(st.st_mode)) throw Error(refusalText(file, kindOf(st.st_mode)));
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    throw Error(tooLargeText(file, static_cast<std::uintmax_t>(st.st_size), maxBytes));
  }
}

}  // namespace

void writeNewFileDurably(const fs::path& file, std::span<const std::uint8_t> bytes) {
  Descriptor fd(retryOnSignal(
      [&] { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }));
  if (fd.get() < 0) failOn("create", file, errno);
  const int error = writeAll(fd.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (error != 0) failOn("write", file, error);
  if (retryOnSignal([&] { return ::fsync(fd.get()); }) != 0) failOn("flush", file, errno);
  if (fd.release() != 0) failOn("write", file, errno);
}

bool makeFolder(const fs::path& folder) {
  if (retryOnSignal([&] { return ::mkdir(folder.c_str(), 0755); }) == 0) return true;
  if (errno == EEXIST) return false;
  failOn("create", folder, errno);
}

void renameEntry(const fs::path& from, const fs::path& to) {
  if (retryOnSignal([&] { return ::rename(from.c_str(), to.c_str()); }) != 0) {
    failOn("rename", from, errno);
  }
}

void removeFile(const fs::path& file) {
  if (retryOnSignal([&] { return ::unlink(file.c_str()); }) != 0 && errno != ENOENT) {
    failOn("remove", file, errno);
  }
}

void flushFolder(const fs::path& folder) {
  const Descriptor fd(
      retryOnSignal([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (fd.get() < 0) failOn("open", folder, errno);
  // EINVAL: a file system that keeps nothing of a folder to flush.
  if (retryOnSignal([&] { return ::fsync(fd.get()); }) != 0 && errno != EINVAL) {
    failOn("flush", folder, errno);
  }
}

std::vector<std::uint8_t> readRegularFile(const fs::path& file, std::size_t maxBytes) {
  // Looked at before it is opened: opening some devices has effects of its own.
  struct stat before {};
  if (::stat(file.c_str(), &before) != 0) failReading(file, errno);
  check(file, before, maxBytes);
  const OpenedFile opened = openForReading(file);
  if (opened.error != 0) failReading(file, opened.error);
  check(file, opened.status, maxBytes);

  // The file's size as the cap: one byte more tells a file that grew since from one that did not.
  const auto size = static_cast<std::size_t>(opened.status.st_size);
  std::vector<std::uint8_t> bytes;
  if (const int error = readToEnd(opened.fd.get(), bytes, size, size)) failReading(file, error);
  if (bytes.size() > size) throw Error(unreadableText(file, "it grew while it was read"));
  return bytes;
}

}  // namespace kvn
