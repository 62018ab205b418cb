// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// korvane-rules backup list and backup restore: the copies that saves keep of the rule files.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/records.h"
#include "cli/source.h"
#include "store/backup.h"

namespace kvn::cli {

// Every backup, by data folder: number, time, which one is the original and which are damaged,
// with the control characters of what their text files say escaped.
void listBackups(const Backups& backups, std::ostream& out);

// The backup `id` names among the backups of data folder `folder`, or without one the original;
// InputError when there is none such.
const BackupInfo& chosenBackup(const std::vector<BackupInfo>& backups,
                               const std::optional<std::string>& id, const std::string& folder);

struct BroughtBackup {
  BackupInfo info;
  bool changed;  // whether any image differed from the backup's file
};
// Brings backup `id` (none: the original) of the data set's folder into its images, once all
// nine of its files are found whole and as they were kept. An empty or malformed `id` is
// refused.
BroughtBackup bringBackup(RuleDataSet& data, const std::optional<std::string>& id);

// Writes backup `id` back over the rule files, as `set` writes; the save keeps the files it
// replaces first. A dry run shows the fields that would change and writes nothing.
void restoreBackup(Source& source, const std::optional<std::string>& id, bool dryRun,
                   std::ostream& out);

}  // namespace kvn::cli
