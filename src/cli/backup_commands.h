// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// korvane-rules backup list and backup restore: the copies that saves keep of the rule files.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/source.h"
#include "store/backup.h"

namespace kvn::cli {

// Every backup, by data folder: number, time, which one is the original and which are damaged,
// with the control characters of what their text files say escaped.
void listBackups(const Backups& backups, std::ostream& out);

// The nine files of backup `id` (none: the original) of the loaded source's data folder, checked
// against their digests. An empty or malformed `id`, or one of no backup, is refused.
FileImages backupImages(const Source& source, const std::optional<std::string>& id);

// Writes backup `id` (none: the original) of the source's data folder back over the rule files,
// as `set` writes, once all nine of its files are found whole and as they were kept; the save
// keeps the files it replaces first. An empty or malformed `id` is refused. A dry run says which
// fields would change, or which missing files would be put back, and writes nothing.
void restoreBackup(Source& source, const std::optional<std::string>& id, bool dryRun,
                   std::ostream& out);

}  // namespace kvn::cli
