// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/descriptors.h"

#include <fcntl.h>

#include <cstdint>
#include <system_error>

namespace kvn {

NotRegular kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return NotRegular::Folder;
  if (S_ISFIFO(mode)) return NotRegular::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return NotRegular::Device;
  if (S_ISSOCK(mode)) return NotRegular::Socket;
  return NotRegular::Other;
}

std::string notRegularText(mode_t mode) {
  return "it is " + std::string(kindText(kindOf(mode), "no regular file"));
}

OpenedFile openForReading(const std::filesystem::path& file) {
  OpenedFile opened{Descriptor(retryOnSignal(
      [&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }))};
  if (opened.fd.get() < 0 || ::fstat(opened.fd.get(), &opened.status) != 0) opened.error = errno;
  return opened;
}

int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = retryOnSignal([&] { return ::write(fd, text.data(), text.size()); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

SmallFile readSmallFile(const std::filesystem::path& file, std::size_t limit) {
  const OpenedFile opened = openForReading(file);
  if (opened.error != 0) {
    if (isMissing(opened.error)) return {};
    return {std::nullopt, std::generic_category().message(opened.error)};
  }
  const struct stat& st = opened.status;
  if (!S_ISREG(st.st_mode)) return {std::nullopt, notRegularText(st.st_mode)};
  const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return {std::nullopt, tooLarge};
  std::string text;
  if (const int error =
          readToEnd(opened.fd.get(), text, static_cast<std::size_t>(st.st_size), limit)) {
    return {std::nullopt, std::generic_category().message(error)};
  }
  if (text.size() > limit) return {std::nullopt, tooLarge};
  return {std::move(text), {}};
}

}  // namespace kvn
