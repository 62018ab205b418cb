// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that knows which system the program runs on. On Linux the game lives in a Wine
// prefix, whose system.reg and drives stand in for the registry and the disks of Windows; on
// Windows the program reads the registry and the files of the system itself.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "platform/registry.h"

namespace kvn {

// Whether a Wine prefix stands between the program and the game.
#ifdef _WIN32
inline constexpr bool kWinePrefixes = false;
#else
inline constexpr bool kWinePrefixes = true;
#endif

struct SystemAccess {
  std::unique_ptr<Registry> registry;
  std::unique_ptr<FileAccess> files;
};

// The registry and the file steps through which the program finds and reads the game: those of
// the Wine prefix `prefix`, or on Windows the system's own (`prefix` is then not used).
SystemAccess systemAccess(const std::filesystem::path& prefix,
                          OpenFor mode = OpenFor::ReadingAndWriting);

// File steps for rule files that lie in the host folder `folder` itself, which the user names
// directly: the program's paths ("\GDATA\<name>") name a file of it by their last component.
std::unique_ptr<FileAccess> folderFileAccess(const std::filesystem::path& folder,
                                             OpenFor mode = OpenFor::ReadingAndWriting);

// Where a path text of the program (a Windows path) lies on the host: mapped into `prefix` on
// Linux, the same path on Windows.
std::filesystem::path hostPathOf(const std::filesystem::path& prefix, std::string_view text);

// Says that the installation record `name` under `keyPath` was looked for and not found, and
// where: in both keys of a Wine prefix, with the delay of Wine's registry writes; in the system's
// registry on Windows.
std::string missingRecordText(std::string_view keyPath, std::string_view name);

// A path from the program's own UTF-8 text. Windows would read a plain std::string in the ANSI
// code page, which cannot hold every name.
std::filesystem::path pathFromUtf8(std::string_view text);

// The command line as UTF-8 texts. Windows hands `main` its arguments in the ANSI code page, so
// there they are taken again from the UTF-16 command line.
std::vector<std::string> commandLine(int argc, char** argv);

// Standard input and output as plain bytes: Windows would otherwise write CRLF for each line
// feed, and an export must be the same file on every system. On Windows a standard stream that is
// a console takes the text through the console's wide-character output instead, since a console
// reads bytes in its code page, not as UTF-8.
void setUpStandardStreams();

}  // namespace kvn
