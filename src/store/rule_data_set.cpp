// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/rule_data_set.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>

#include "base/errors.h"
#include "base/sha256.h"
#include "platform/platform.h"
#include "store/save_record.h"

namespace kvn {

namespace {

// Holds the nine rule files as byte images and saves them so that a failed or interrupted save can
// be undone. Each file keeps the edited image beside the bytes last known to be on disk; a save
// lays the differences between the two over a fresh read of the disk. Where backups are on, the
// backup and a record of the save are written before the first rule file, and the record goes only
// after the last. A load or save that finds such a record first puts the backup's bytes back.
// LoadAll comes before SaveAll, as it sets the paths a save opens.
std::size_t entryOffset(const RuleFileShape& shape, int n, std::size_t words) {
  if (n < 1 || n > shape.entries || words > static_cast<std::size_t>(shape.wordsPerEntry)) {
    throw RangeError();
  }
  // Entries count from 1, so entry 3 begins two entry sizes after the header.
  return kHeaderSize + static_cast<std::size_t>(n - 1) * shape.entrySize();
}

// Closes what is still open when a step throws, so a failed load leaves no handle behind.
class OpenFiles {
 public:
  explicit OpenFiles(FileAccess& io) : io_(io) {}
  ~OpenFiles() {
    // Slots that closeAll() emptied are skipped. A destructor must not throw, so an IoError from a
    // close ends here.
    for (auto& h : handles_) {
      if (h) {
        try {
          io_.close(*h);
        } catch (const IoError&) {
          // Already failing; the first error is the one reported.
        }
      }
    }
  }
  FileAccess::Handle add(FileAccess::Handle h) {
    handles_.emplace_back(h);
    return h;
  }
  // For the path where all went well: here a failed close is reported. Call it once, as it expects
  // every slot to be filled.
  void closeAll() {
    for (auto& h : handles_) {
      auto open = *h;
      // Emptied before the close, so that if the close throws, the destructor closes the remaining
      // handles but not this one again.
      h.reset();
      io_.close(open);
    }
  }
  FileAccess::Handle at(std::size_t i) const { return *handles_[i]; }

 private:
  FileAccess& io_;
  std::vector<std::optional<FileAccess::Handle>> handles_;
};

// What a save writes into a file that may have changed on disk since it was read: the header and
// each entry, whole, from the image where the image changed it, else from the disk. An entry that
// both changed is the image's.
std::vector<std::uint8_t> merged(const RuleFileShape& shape, std::span<const std::uint8_t> known,
                                 std::span<const std::uint8_t> image,
                                 std::span<const std::uint8_t> disk) {
  // All three spans must be equally long, as one offset serves them all. Starting from the disk
  // keeps what others changed: if the image changed entry 5 and another program entry 7, the
  // result holds both changes.
  std::vector<std::uint8_t> out(disk.begin(), disk.end());
  const auto takeChanged = [&](std::size_t at, std::size_t length) {
    const auto ours = image.subspan(at, length);
    if (!std::equal(ours.begin(), ours.end(), known.begin() + static_cast<std::ptrdiff_t>(at))) {
      std::copy(ours.begin(), ours.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
  };
  takeChanged(0, kHeaderSize);
  // A word count of 0 passes the range check; only the offset is wanted here.
  for (int n = 1; n <= shape.entries; ++n) takeChanged(entryOffset(shape, n, 0), shape.entrySize());
  return out;
}

std::vector<std::size_t> allFiles() {
  std::vector<std::size_t> all(kRuleFileCount);
  std::iota(all.begin(), all.end(), std::size_t{0});
  return all;
}

std::string namesOf(const std::vector<std::size_t>& files) {
  std::string names;
  for (const std::size_t i : files) {
    names += (names.empty() ? "" : ", ") + std::string(kCatalogue[i].name);
  }
  return names;
}

}  // namespace

// Words lie low byte first, whatever the host's byte order: the bytes 01 02 00 00 give 0x0201,
// which is 513. A span shorter than the entry reads its first words only.
void RuleFile::readEntry(int n, std::span<std::uint32_t> words) const {
  auto at = entryOffset(*shape_, n, words.size());
  for (auto& w : words) {
    w = std::uint32_t{image_[at]} | std::uint32_t{image_[at + 1]} << 8 |
        std::uint32_t{image_[at + 2]} << 16 | std::uint32_t{image_[at + 3]} << 24;
    at += 4;
  }
}

// The reverse of readEntry: 513 becomes 01 02 00 00. Words past the end of a shorter span keep
// their bytes in the image.
void RuleFile::writeEntry(int n, std::span<const std::uint32_t> words) {
  auto at = entryOffset(*shape_, n, words.size());
  for (auto w : words) {
    for (int b = 0; b < 4; ++b) image_[at++] = static_cast<std::uint8_t>(w >> (8 * b));
  }
}

// The files stand in catalogue order, so one index serves files_, kCatalogue and the FileImages of
// a save or backup.
RuleDataSet::RuleDataSet(const Registry& registry, FileAccess& files)
    : registry_(registry), io_(files), files_{RuleFile(kCatalogue[0]), RuleFile(kCatalogue[1]),
                                              RuleFile(kCatalogue[2]), RuleFile(kCatalogue[3]),
                                              RuleFile(kCatalogue[4]), RuleFile(kCatalogue[5]),
                                              RuleFile(kCatalogue[6]), RuleFile(kCatalogue[7]),
                                              RuleFile(kCatalogue[8])} {}

std::string RuleDataSet::LocateDataFolder() const {
  std::string folder;
  // A missing value is no error here: the folder is then just "\GDATA\", and opening the files
  // decides.
  if (auto value = registry_.machineValue(kInstallKey, kInstallValue)) {
    if (value->type == RegistryValue::Type::Other) {
      throw Error("Invalid data type for '" + std::string(kInstallValue) + "'");
    }
    folder = value->text;
  }
  return folder + "\\GDATA\\";
}

void RuleDataSet::readInto(RuleFile& f, FileAccess::Handle h) {
  // A read that fails part-way leaves a mixed image, which must not be written back.
  f.complete_ = false;
  // An exception here or in the read leaves complete_ false, and requireComplete() then refuses
  // every save until the file is read whole.
  const std::uint64_t size = io_.size(h);
  io_.read(h, f.image_);
  f.known_ = f.image_;
  f.knownSize_ = size;
  f.complete_ = true;
}

void RuleDataSet::locate() {
  // Found before anything is changed, so that a throw leaves the old paths and modified marks in
  // place.
  const auto folder = LocateDataFolder();
  for (auto& f : files_) f.modified_ = false;
  folder_ = folder;
  for (auto& f : files_) f.path_ = folder + std::string(f.shape().name);
}

void RuleDataSet::readAll() {
  const FileAccess::Batch batch(io_);
  OpenFiles open(io_);
  // All nine are opened before the first is read, so a file that cannot be opened leaves every
  // image as it was.
  for (auto& f : files_) open.add(io_.open(f.path_));
  for (std::size_t i = 0; i < files_.size(); ++i) readInto(files_[i], open.at(i));
  open.closeAll();
}

void RuleDataSet::LoadAll() {
  locate();
  // Declared out here so that the lock is held until the reads are done, not just for the repair.
  std::optional<FolderLock> lock;
  if (backups_) {
    try {
      lock.emplace(pathFromUtf8(hostFolder()), lockPatience_);
    } catch (const IoError&) {
      // A folder that cannot be opened holds no files to put back; the reads say what is wrong.
    }
  }
  if (lock) finishInterruptedSave();
  readAll();
}

// For a caller that already holds the folder's lock; the argument is there only to show it.
void RuleDataSet::LoadAll(const FolderLock&) {
  locate();
  finishInterruptedSave();
  readAll();
}

void RuleDataSet::requireComplete() const {
  // Checks all nine, modified or not, because a save writes all nine.
  for (const auto& f : files_) {
    if (!f.complete_) {
      throw Error("Not saved: " + std::string(f.shape().name) +
                  " was not read completely and would be damaged");
    }
  }
}

void RuleDataSet::SaveAll() {
  // Checked before the lock, so that a save that must be refused does not wait for it first.
  requireComplete();
  const FolderLock lock(pathFromUtf8(hostFolder()), lockPatience_);
  SaveAll(lock);
}

void RuleDataSet::SaveAll(const FolderLock&) {
  requireComplete();
  // Must come before readDisk(): otherwise the half-written bytes of an interrupted save would be
  // merged and kept as the new backup.
  finishInterruptedSave();
  const FileAccess::Batch batch(io_);
  // This one read serves as the base of the merge, as the content of the backup and as what
  // putBack() restores.
  const FileImages disk = readDisk();
  FileImages next;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto& f = files_[i];
    next[i] = merged(f.shape(), f.known_, f.image_, disk[i]);
  }
  const BackupInfo* backup = keepBackup(disk);
  // The record names the backup, so the backup has to be finished first; and it must be there
  // before the first write, or an interruption would go unnoticed.
  if (backup) recordSaveUnderWay(*backups_, hostFolder(), *backup);
  WriteProgress progress;
  try {
    writeFiles(io_, next, allFiles(), progress, false);
  } catch (const IoError& e) {
    throw IoError(e.code(), "Not saved: cannot write " + std::string(kCatalogue[progress.at].name) +
                                " in " + hostFolder() + ": " + e.what() +
                                putBack(disk, progress.touched, backup));
  }
  // While the record exists the next load would undo this save. If it cannot be removed, the save
  // counts as failed and all nine files are put back now.
  if (backup) {
    try {
      endSaveUnderWay(*backups_, hostFolder());
    } catch (const Error& e) {
      throw Error("Not saved: " + std::string(e.what()) + putBack(disk, allFiles(), backup));
    }
  }
  // Reached only on success; after a failure the edits and their marks remain for another try. The
  // image also takes in what others had changed on disk, and as it now equals known_, the next
  // save starts with no differences.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    auto& f = files_[i];
    std::copy(next[i].begin(), next[i].end(), f.image_.begin());
    f.known_ = std::move(next[i]);
  }
  for (auto& f : files_) f.modified_ = false;
}

void RuleDataSet::writeFiles(FileAccess& io, const FileImages& images,
                             const std::vector<std::size_t>& which, WriteProgress& progress,
                             bool verify) {
  for (const std::size_t i : which) {
    progress.at = i;
    OpenFiles open(io);
    const auto h = open.add(io.open(files_[i].path_));
    // Noted after the open and before the write: a file that never opened needs no putting back,
    // one written in part does. If the third file fails to open, at is 2 and touched holds 0 and
    // 1.
    progress.touched.push_back(i);
    io.write(h, images[i]);
    // Each file is flushed before the next is opened.
    io.flush(h);
    if (verify) {
      std::vector<std::uint8_t> back(images[i].size());
      io.read(h, back);
      if (back != images[i]) {
        throw Error(std::string(kCatalogue[i].name) + " does not read back as it was written");
      }
    }
    open.closeAll();
  }
}

// Writes back the bytes a failed save replaced in the files it touched, and says what the files
// hold now. Put back whole, they hold what they held before the save, and its record goes; else
// the record stays, and the next start puts all nine back from its backup.
std::string RuleDataSet::putBack(const FileImages& disk, const std::vector<std::size_t>& touched,
                                 const BackupInfo* backup) {
  const std::string names = namesOf(touched);
  const std::string were = touched.size() == 1 ? " was" : " were";
  try {
    // A progress of its own, since touched may be the list inside the caller's progress, which
    // must not grow while it is being walked.
    WriteProgress progress;
    // Read back and compared, because the record may go only once the old bytes are known to be
    // there.
    writeFiles(io_, disk, touched, progress, true);
  } catch (const Error& e) {
    const std::string after =
        backup ? "; the next start of the editor or of korvane-rules puts all nine back from "
                 "backup " +
                     backup->id
               : "";
    return "; " + names + (touched.size() == 1 ? " holds" : " hold") +
           " the new bytes in part or whole and could not be put back (" + e.what() +
           "); the other files hold what they held before the save" + after;
  }
  try {
    if (backup) endSaveUnderWay(*backups_, hostFolder());
  } catch (const Error&) {
    // The record stays; the next start writes the same bytes from its backup again.
  }
  if (touched.empty()) return "; no rule file was written";
  return "; " + names + were + " written and" + (touched.size() == 1 ? " has" : " have") +
         " been put back, so all nine files hold what they held before the save";
}

FileImages RuleDataSet::readDisk() {
  FileImages disk;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto& f = files_[i];
    // As long as the image, so that merged() can compare all three at the same offsets.
    disk[i].resize(f.image_.size());
    std::uint64_t size = 0;
    try {
      OpenFiles open(io_);
      const auto h = open.add(io_.open(f.path_));
      size = io_.size(h);
      io_.read(h, disk[i]);
      open.closeAll();
    } catch (const IoError& e) {
      throw IoError(e.code(), "Not saved: cannot read " + std::string(f.shape().name) + " in " +
                                  hostFolder() + ": " + e.what() + "; no rule file was written");
    }
    // Another length is another file (replaced, cut or extended): its entries may no longer lie
    // where they lay when it was read.
    if (size != f.knownSize_) {
      throw Error("Not saved: " + std::string(f.shape().name) + " is " + std::to_string(size) +
                  " bytes long on disk, not " + std::to_string(f.knownSize_) +
                  " as when it was read; read the rule files again before saving");
    }
  }
  return disk;
}

// Replaces one file's image and known bytes, so its unsaved edits are lost while the other files
// keep theirs. The path is the one the last LoadAll set.
void RuleDataSet::ReloadFile(RuleFileId id) {
  auto& f = file(id);
  OpenFiles open(io_);
  auto h = open.add(io_.open(f.path_));
  readInto(f, h);
  open.closeAll();
}

// Until this is called, saves keep no backup and no record, and LoadAll() takes no lock. A new
// Backups object has kept nothing yet, so the next save takes a fresh backup.
void RuleDataSet::keepBackupsIn(std::filesystem::path root) {
  backups_ = std::make_unique<Backups>(std::move(root));
}

std::string RuleDataSet::hostFolder() const {
  return folder_.empty() ? std::string() : io_.hostPath(folder_);
}

// A save replaces the bytes on disk; only the run's own backup of these very bytes spares a new
// one, so that what an earlier save of this run wrote is in a backup too.
const BackupInfo* RuleDataSet::keepBackup(const FileImages& disk) {
  if (!backups_) return nullptr;
  const std::string folder = hostFolder();
  if (const BackupInfo* kept = backups_->keptThisRun(folder)) {
    bool holdsDisk = true;
    for (std::size_t i = 0; i < disk.size(); ++i) {
      holdsDisk = holdsDisk && kept->digests[i] == sha256Hex(disk[i]);
    }
    std::error_code ec;
    // After a save that failed and was put back, the digests still match and the same backup
    // serves the next try. After one that changed bytes they differ, and a new backup is taken.
    // The text file is looked for because the backup may have been removed meanwhile.
    if (holdsDisk && std::filesystem::exists(kept->folder / Backups::kInfoFile, ec)) return kept;
  }
  return &backups_->keep(folder, disk);
}

void RuleDataSet::finishInterruptedSave() {
  if (!backups_) return;
  const std::string folder = hostFolder();
  const auto id = saveUnderWay(*backups_, folder);
  if (!id) return;
  const auto cannot = [&](const std::string& why) {
    return Error(
        "A save into " + folder + " did not finish, and its rule files cannot be put " +
        "back as they were before it: " + why +
        "; some may hold the new bytes and others the old. Nothing reads them while its record, " +
        saveRecordFile(*backups_, folder).string() +
        ", is there: move it away, then put the files right with korvane-rules backup " +
        "list and backup restore");
  };
  const auto backups = backups_->of(folder);
  const auto it = std::find_if(backups.begin(), backups.end(),
                               [&](const BackupInfo& b) { return b.id == *id; });
  if (it == backups.end()) throw cannot("its backup " + *id + " is not there");
  FileImages images;
  try {
    // Checks sizes and any digests before a rule file is opened, so a damaged backup leaves the
    // files as they are.
    images = backups_->read(*it);
  } catch (const Error& e) {
    throw cannot(e.what());
  }
  WriteProgress progress;
  try {
    FileAccess& io = repairIo_ ? *repairIo_ : io_;
    const FileAccess::Batch batch(io);
    // All nine are written, as only the backup's number is known here, not how far the save got.
    writeFiles(io, images, allFiles(), progress, true);
  } catch (const Error& e) {
    throw cannot(std::string(kCatalogue[progress.at].name) + ": " + e.what());
  }
  // Removed last: if anything above throws, the record stays and the next load or save tries the
  // whole repair again.
  endSaveUnderWay(*backups_, folder);
  notice_ = "The last save into " + folder +
            " did not finish: the program was ended, or the power failed, while it wrote the "
            "rule files. All nine hold again what they held before that save (backup " +
            *id + ", taken " + it->time + ").";
}

// Goes by the marks, not the bytes: an entry stored with its old values still counts as modified.
bool RuleDataSet::anyModified() const {
  for (const auto& f : files_) {
    if (f.modified_) return true;
  }
  return false;
}

}  // namespace kvn
