// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine rule files held in memory as file images for the whole run.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_access.h"
#include "platform/folder_lock.h"
#include "platform/registry.h"
#include "rules/catalogue.h"
#include "store/backup.h"

namespace kvn {

class RuleFile {
 public:
  explicit RuleFile(const RuleFileShape& shape) : shape_(&shape), image_(shape.imageSize(), 0) {}

  const RuleFileShape& shape() const { return *shape_; }
  const std::string& path() const { return path_; }
  std::span<std::uint8_t> image() { return image_; }
  std::span<const std::uint8_t> image() const { return image_; }
  bool modified() const { return modified_; }
  void setModified(bool on) { modified_ = on; }
  // True while the image holds a complete read of the file. Only such an image is ever written:
  // a file that failed to load must not be overwritten with zeros or a partial read.
  bool complete() const { return complete_; }

  // Entry n counts from 1; words are little-endian unsigned 32-bit values.
  void readEntry(int n, std::span<std::uint32_t> words) const;
  void writeEntry(int n, std::span<const std::uint32_t> words);

 private:
  friend class RuleDataSet;
  const RuleFileShape* shape_;
  std::string path_;
  std::vector<std::uint8_t> image_;
  // The bytes and the length of the file when this program last read or wrote it: what tells,
  // at the next save, which entries another program has changed since.
  std::vector<std::uint8_t> known_;
  std::uint64_t knownSize_ = 0;
  bool modified_ = false;
  bool complete_ = false;
};

class RuleDataSet {
 public:
  RuleDataSet(const Registry& registry, FileAccess& files);

  std::string LocateDataFolder() const;
  // Reads the nine files. With backups kept, it takes the folder's lock first and, when an
  // earlier save into the folder never finished, puts all nine back as they were before that save
  // (see takeNotice).
  void LoadAll();
  // The same for a caller that already holds the lock of this data folder: a second lock of it
  // would wait for the first.
  void LoadAll(const FolderLock& held);
  // Writes the images back without undoing what another program wrote since they were read. Under
  // the folder's lock it reads the files again and takes, for the header and for each entry, the
  // disk's bytes where only the disk changed them and the image's everywhere else; the images then
  // hold what was written. A file whose length changed is refused before anything is written.
  //
  // With backups kept, a save is all nine files or none: the bytes it replaces are in a backup and
  // a record of the save naming it is on the disk before the first rule file is touched, each
  // file is flushed to the disk, and only the record's removal, once all nine are there, makes the
  // save done. A failure puts the files it touched back at once where it can; its IoError names
  // every file touched and says what the files hold now. While another holds the lock it waits,
  // as long as limitLockWait allows, then throws FolderBusy and writes nothing.
  void SaveAll();
  void SaveAll(const FolderLock& held);
  void ReloadFile(RuleFileId id);

  RuleFile& file(RuleFileId id) { return files_[static_cast<int>(id)]; }
  const RuleFile& file(RuleFileId id) const { return files_[static_cast<int>(id)]; }
  bool anyModified() const;

  // From now on the first save into each data folder keeps the bytes it replaces in a backup
  // below `root` before it writes anything (the editor's and the command line's saves do).
  void keepBackupsIn(std::filesystem::path root);
  // From now on SaveAll waits at most about `patience` for the folder's lock (until then: without
  // end).
  void limitLockWait(std::chrono::milliseconds patience) { lockPatience_ = patience; }
  Backups* backups() { return backups_.get(); }
  // What the player is to be told once about the last load or save: that an earlier save had not
  // finished and what the files hold since. Empty when there is nothing to tell, and after a call.
  std::optional<std::string> takeNotice() { return std::exchange(notice_, std::nullopt); }
  // Files opened for reading alone cannot put back an interrupted save: these are opened for it
  // instead. Without: the files it reads through.
  void putBackThrough(FileAccess& files) { repairIo_ = &files; }
  // The folder of the rule files on the host, as the file layer finds it: what tells one data
  // folder from another. Empty before the first LoadAll.
  std::string hostFolder() const;

 private:
  void readInto(RuleFile& f, FileAccess::Handle h);
  void locate();
  void readAll();
  void requireComplete() const;
  // The nine files as they are on disk now, each checked against the length it had when read.
  FileImages readDisk();
  // The backup that holds `disk`, taken now unless this run took one of these very bytes;
  // nothing without backups.
  const BackupInfo* keepBackup(const FileImages& disk);
  struct WriteProgress {
    std::size_t at = 0;                // the file being written, or the last one
    std::vector<std::size_t> touched;  // each file once it is open for its write
  };
  // Writes `images[i]` in place for each i of `which` and flushes it, and when `verify` reads it
  // back to be sure.
  void writeFiles(FileAccess& io, const FileImages& images, const std::vector<std::size_t>& which,
                  WriteProgress& progress, bool verify);
  std::string putBack(const FileImages& disk, const std::vector<std::size_t>& touched,
                      const BackupInfo* backup);
  // Under the folder's lock: puts the nine files back from the backup that the record of an
  // unfinished save names, and says so in the notice.
  void finishInterruptedSave();

  const Registry& registry_;
  FileAccess& io_;
  std::array<RuleFile, kRuleFileCount> files_;
  std::string folder_;
  std::unique_ptr<Backups> backups_;
  std::optional<std::chrono::milliseconds> lockPatience_;
  std::optional<std::string> notice_;
  FileAccess* repairIo_ = nullptr;
};

}  // namespace kvn
