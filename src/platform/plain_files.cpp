// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/plain_files.h"

namespace kvn {

std::string_view kindText(NotRegular kind, std::string_view other) {
  switch (kind) {
    case NotRegular::Folder:
      return "a folder";
    case NotRegular::Fifo:
      return "a FIFO";
    case NotRegular::Device:
      return "a device";
    case NotRegular::Socket:
      return "a socket";
    case NotRegular::Other:
      break;
  }
  return other;
}

std::string refusalText(const std::filesystem::path& file, NotRegular kind) {
  return file.string() + " is " + std::string(kindText(kind, "something else")) +
         ", not a regular file; not read";
}

std::string tooLargeText(const std::filesystem::path& file, std::uintmax_t size,
                         std::size_t maxBytes) {
  return file.string() + " has " + std::to_string(size) + " bytes, more than the " +
         std::to_string(maxBytes) + " it may have; not read";
}

std::string unreadableText(const std::filesystem::path& file, const std::string& reason) {
  return file.string() + " cannot be read: " + reason;
}

}  // namespace kvn
