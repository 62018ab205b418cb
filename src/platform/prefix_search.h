// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which Wine prefix holds the game: the one the user names, else Wine's default ~/.wine, else
// one of the prefixes that game launchers and Wine tools keep in the user's home (Steam's Proton,
// Lutris, Bottles, Heroic, umu, PlayOnLinux, winetricks, CrossOver, Faugus, PortProton,
// minigalaxy), so that their users need not know where.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kvn {

struct PrefixCandidate {
  std::filesystem::path path;
  // "--prefix", "WINEPREFIX", "Wine" (its default prefix), or the launcher of the place it was
  // first reached from ("Steam", "Lutris", "PlayOnLinux", ...)
  std::string foundBy;
};

struct PrefixFinding {
  PrefixCandidate candidate;
  std::optional<RegistryValue> record;  // the installation record, when the prefix holds it
  std::string problem;                  // why its system.reg could not be read
  // When the prefix was used last: the latest change of its registry files, or of the lock that
  // Proton takes beside it for every run; and the name of the file that says so.
  std::chrono::system_clock::time_point used{};
  std::string usedBy;
};

// A place where a launcher keeps its prefixes or the files that name them.
struct LauncherPlace {
  std::string launcher;
  std::filesystem::path path;
  bool found = false;
  std::size_t prefixes = 0;  // the prefixes first reached from it
};

struct PrefixSearch {
  std::vector<PrefixFinding> findings;  // the prefixes looked at, in the order looked at
  std::optional<std::size_t> taken;     // the finding with the record that is used
  std::filesystem::path prefix;         // the prefix to use: that one's, else the first looked at
  std::vector<std::string> skipped;     // launcher files that could not be read, in printable text
  std::string reason;                   // why the taken one was taken
  std::vector<LauncherPlace> places;    // where the launchers' prefixes were looked for
  std::size_t registriesRead = 0;       // the system.reg files read
  std::size_t registriesKnown = 0;      // those unchanged since an earlier search, not read again
};

enum class SearchDepth { UntilFound, Everywhere };

// `given` (--prefix), else $WINEPREFIX, is the only prefix looked at. Without either: ~/.wine
// when it holds the record, else, of the launchers' prefixes that hold it, the one used last.
// UntilFound looks at the launchers' prefixes in that order and stops at the first with the
// record, and looks at nothing when a prefix is named; Everywhere looks at every prefix. Whether
// a registry held the record is kept in $XDG_CACHE_HOME/korvane-editor/prefix-records, so that a
// registry unchanged since an earlier search is not read again.
PrefixSearch findGamePrefix(const std::optional<std::filesystem::path>& given, SearchDepth depth);

}  // namespace kvn
