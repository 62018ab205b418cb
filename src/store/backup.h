// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies of the rule files as they were before the program first wrote them, kept outside the
// game and its prefix so that a save can always be undone.
//
// Below the root, each data folder has a folder of its own named after it, and in that one folder
// per backup, numbered from 1 in the order taken (0001, 0002, ...). A backup holds, for each of the
// nine files, the first image-size bytes: all that a save writes, so writing them back gives the
// file its exact bytes again. Its text file, written last, names the data folder and the time,
// holds a SHA-256 digest of each file and marks the original; a backup without it was never
// finished. Every file and folder of a backup is on the disk before keep() returns, so before a
// save overwrites any rule file. The original is never removed; of the others the newest ten are
// kept. Backups written before the mark and the digests existed are still read: their first is
// the original, and their files cannot be checked.
//
// Anything else in these folders (names that are no backup number, FIFOs, devices, huge files) is
// left alone or refused with a message naming it; it never stops a save or makes one wait.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rules/catalogue.h"

namespace kvn {

// The nine files' bytes, in catalogue order.
using FileImages = std::array<std::vector<std::uint8_t>, kRuleFileCount>;

struct BackupInfo {
  std::string id;  // its number, "1" for the first
  std::filesystem::path folder;
  std::string dataFolder;  // the host folder of the rule files it copies
  std::string time;        // when it was taken, in UTC
  bool original = false;
  // The program and command whose save took it, and what that save changed; empty in backups
  // older than this line.
  std::string takenBy;
  // SHA-256 of each file in catalogue order, as its text file holds them; all empty in a backup
  // older than the digests.
  std::array<std::string, kRuleFileCount> digests;
  // Why its text file cannot be read, when it cannot; such a backup is listed, never restored and
  // never removed.
  std::string problem;

  bool hasDigests() const;
};

class Backups {
 public:
  static constexpr std::size_t kKeptBesidesOriginal = 10;
  static constexpr std::string_view kInfoFile = "backup.txt";
  // More than a text file of a backup ever holds: a larger one is refused unread.
  static constexpr std::size_t kMaxInfoBytes = 64 * 1024;
  // The highest number a backup may bear; a folder name with more digits is no backup.
  static constexpr unsigned long kMaxNumber = 999999999;

  explicit Backups(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // What the backups kept from now on say took them: "korvane-rules set: 1 entry changed".
  void setTakenBy(std::string text) { takenBy_ = std::move(text); }

  // The backup this object took of `dataFolder`; nothing before its first keep().
  const BackupInfo* keptThisRun(const std::string& dataFolder) const;
  // Writes `current` as a new backup of `dataFolder` and removes the backups that are no longer
  // kept. Throws Error, leaving no part of the new backup behind, when it cannot be written.
  const BackupInfo& keep(const std::string& dataFolder, const FileImages& current);

  // Every finished backup, by data folder, oldest first.
  std::vector<BackupInfo> all() const;
  // The finished backups of one data folder, oldest (the original) first.
  std::vector<BackupInfo> of(const std::string& dataFolder) const;
  // The bytes of a backup, checked against its digests; throws Error naming the file when one is
  // missing, no regular file, not of its image size or not the file that was kept.
  FileImages read(const BackupInfo& backup) const;

  // The folder of `dataFolder`'s backups, which may not exist yet.
  std::filesystem::path folderOf(const std::string& dataFolder) const;

 private:
  std::filesystem::path root_;
  std::string takenBy_;
  std::map<std::string, BackupInfo> kept_;
};

// korvane-editor/backups in the user's own data folder: $XDG_DATA_HOME (when absolute), else
// ~/.local/share; %LOCALAPPDATA% on Windows. Empty when the environment names none.
std::filesystem::path userBackupFolder();

}  // namespace kvn
