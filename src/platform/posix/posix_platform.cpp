// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's choices on Linux and other POSIX systems: the game's Wine prefix.
#include "platform/platform.h"

#include "platform/posix/host_path.h"
#include "platform/posix/posix_file_access.h"
#include "platform/posix/wine_registry.h"

namespace kvn {

namespace fs = std::filesystem;

SystemAccess systemAccess(const fs::path& prefix, OpenFor mode) {
  return {std::make_unique<WineRegistry>(prefix),
          std::make_unique<PosixFileAccess>(HostPathMapper(prefix), mode)};
}

std::unique_ptr<FileAccess> folderFileAccess(const fs::path& folder, OpenFor mode) {
  return std::make_unique<PosixFileAccess>(folder, mode);
}

fs::path hostPathOf(const fs::path& prefix, std::string_view text) {
  return HostPathMapper(prefix).toHost(text);
}

std::string missingRecordText(std::string_view keyPath, std::string_view name) {
  return missingValueText(keyPath, name);
}

std::vector<std::string> commandLine(int argc, char** argv) {
  return {argv, argv + argc};
}

void setUpStandardStreams() {}

}  // namespace kvn
