#pragma once
// Maps the program's Windows-style path texts onto host paths below a Wine prefix.

#include <filesystem>
#include <string_view>

namespace kvn {

class HostPathMapper {
 public:
  explicit HostPathMapper(std::filesystem::path prefix);

  // "X:\a\b" goes through <prefix>/dosdevices/x: ; a text without a drive letter means the root of
  // the current drive ("/" here); an absolute POSIX path stands as it is. Backslashes become
  // slashes, and each component that does not exist under its exact name is matched ignoring case.
  // The drive link comes out resolved: this is the path to show the user.
  std::filesystem::path toHost(std::string_view text) const;
  // The same place with the drive link left in the path, for the kernel to follow when it opens
  // the file: resolving it here would cost a readlink per link at every open.
  std::filesystem::path toOpenPath(std::string_view text) const;

  const std::filesystem::path& prefix() const { return prefix_; }

 private:
  std::filesystem::path map(std::string_view text, bool resolveDriveLink) const;

  std::filesystem::path prefix_;
};

}  // namespace kvn
