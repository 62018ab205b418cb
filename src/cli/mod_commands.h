// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// korvane-rules mod make, mod apply and mod revert.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/mod.h"
#include "cli/records.h"
#include "cli/source.h"

namespace kvn::cli {

// Every entry of backup `id` (none: the original) of the source's data folder.
Records backupRecords(const Source& source, const std::optional<std::string>& id);

struct ModFile {
  std::string path;  // as given, to name the file in conflicts
  Mod mod;
};

struct ModRun {
  std::string command;  // "mod apply", as the backup that the save keeps names what took it
  bool revert = false;
  bool dryRun = false;
  bool force = false;
};

// Brings the mods to the source's rule files (undoes them with `revert`): first the files
// against each other, then each change against the installation. Conflicts are listed and, unless
// forced, nothing is written (exit 1). Every change written is shown, with the other words its
// field's write changes; a dry run shows the same and writes nothing. Returns the exit status;
// a change the windows would not allow throws InputError before anything is written.
int applyMods(Source& source, const std::vector<ModFile>& files, const ModRun& how,
              std::ostream& out, std::ostream& err);

}  // namespace kvn::cli
