// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record that a save of a data folder is under way: the one commit point of a save.
//
// A save keeps the bytes it replaces in a backup, writes this record naming that backup and puts
// it on the disk, writes the nine rule files in place and puts each on the disk, then removes the
// record. The record's removal is the commit: a record found later, by a program that holds the
// folder's lock, was left by a save that never finished, and the backup it names holds the nine
// files as they were before that save, whole and with their digests.
//
// It lies beside the data folder's backups, not in the game's folder: it is of use only together
// with the backup it names, and the game's folder is left to the game.

#include <filesystem>
#include <optional>
#include <string>

#include "store/backup.h"

namespace kvn {

// Writes the record that a save of `dataFolder` is under way, its backup being `backup`, and
// returns once it is on the disk. Throws Error naming the place when it cannot.
void recordSaveUnderWay(const Backups& backups, const std::string& dataFolder,
                        const BackupInfo& backup);

// The number of the backup that an unfinished save of `dataFolder` named; nothing when there is
// no record. Throws Error when there is one that cannot be read.
std::optional<std::string> saveUnderWay(const Backups& backups, const std::string& dataFolder);

// Removes the record and returns once its removal is on the disk. Throws Error naming the place.
void endSaveUnderWay(const Backups& backups, const std::string& dataFolder);

// Where the record of `dataFolder` lies, for messages.
std::filesystem::path saveRecordFile(const Backups& backups, const std::string& dataFolder);

}  // namespace kvn
