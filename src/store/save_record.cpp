// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/save_record.h"

#include <span>
#include <string_view>

#include "base/errors.h"
#include "base/printable_text.h"
#include "platform/plain_files.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

// Keeps one small text file among a data folder's backups, whose presence alone says that a save
// is unfinished. recordSaveUnderWay puts it there, saveUnderWay reads the backup number back out
// of it, and endSaveUnderWay takes it away. Writer and reader share only the file name and the
// prefix of the backup line, so a change to either must suit both.
constexpr std::string_view kRecordFile = "save-under-way.txt";
// Written under this name and renamed when complete, so that a record is whole or not there.
constexpr std::string_view kPartialRecordFile = "save-under-way.txt.part";
constexpr std::string_view kBackupLine = "backup: ";
// More than a record ever holds.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

[[noreturn]] void failOn(const fs::filesystem_error& e) {
  throw Error("Not saved: cannot write the record of the save to " + e.path1().string() + ": " +
              e.code().message());
}

}  // namespace

fs::path saveRecordFile(const Backups& backups, const std::string& dataFolder) {
  return backups.folderOf(dataFolder) / kRecordFile;
}

void recordSaveUnderWay(const Backups& backups, const std::string& dataFolder,
                        const BackupInfo& backup) {
  const fs::path group = backups.folderOf(dataFolder);
  // The reader takes the first line that starts with kBackupLine, and the folder's name stands
  // before it: that text must bring no line break of its own.
  const std::string text =
      "Korvane rule files: a save under way\ndata folder: " + printableText(dataFolder) + "\n" +
      std::string(kBackupLine) + backup.id + "\n";
  try {
    // One left by a run that ended while it wrote the record.
    removeFile(group / kPartialRecordFile);
    writeNewFileDurably(group / kPartialRecordFile,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    renameEntry(group / kPartialRecordFile, group / kRecordFile);
    // Puts the new name itself on the disk; without it a power cut could lose the record while
    // rule files are half written.
    flushFolder(group);
  } catch (const fs::filesystem_error& e) {
    failOn(e);
  }
}

std::optional<std::string> saveUnderWay(const Backups& backups, const std::string& dataFolder) {
  const fs::path file = saveRecordFile(backups, dataFolder);
  std::error_code ec;
  // Only a plain "not found" means no record. A dangling link or a failed look goes on to the read
  // instead of passing for a finished save.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return std::nullopt;
  const auto bytes = readRegularFile(file, kMaxRecordBytes);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The leading line break ties the match to the start of a line: "\nbackup: 12\n" yields "12".
  const std::size_t at = text.find(std::string("\n") + std::string(kBackupLine));
  if (at != std::string_view::npos) {
    text.remove_prefix(at + 1 + kBackupLine.size());
    const std::string id(text.substr(0, text.find('\n')));
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) return id;
  }
  throw Error(file.string() + " names no backup: it is no record of this program's");
}

void endSaveUnderWay(const Backups& backups, const std::string& dataFolder) {
  const fs::path group = backups.folderOf(dataFolder);
  try {
    removeFile(group / kRecordFile);
    // Until this returns, a crash could bring the record back, and a finished save would be taken
    // for an interrupted one.
    flushFolder(group);
  } catch (const fs::filesystem_error& e) {
    throw Error("cannot remove the record of the save, " + e.path1().string() + ": " +
                e.code().message());
  }
}

}  // namespace kvn
