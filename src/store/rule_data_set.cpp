// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/rule_data_set.h"

#include <algorithm>
#include <optional>

#include "base/errors.h"
#include "platform/platform.h"

namespace kvn {

namespace {

std::size_t entryOffset(const RuleFileSpec& spec, int n, std::size_t words) {
  if (n < 1 || n > spec.entries || words > static_cast<std::size_t>(spec.wordsPerEntry)) {
    throw RangeError();
  }
  return kHeaderSize + static_cast<std::size_t>(n - 1) * spec.entrySize();
}

// Closes what is still open when a step throws, so a failed load leaves no handle behind.
class OpenFiles {
 public:
  explicit OpenFiles(FileAccess& io) : io_(io) {}
  ~OpenFiles() {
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
  void closeAll() {
    for (auto& h : handles_) {
      auto open = *h;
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
std::vector<std::uint8_t> merged(const RuleFileSpec& spec, std::span<const std::uint8_t> known,
                                 std::span<const std::uint8_t> image,
                                 std::span<const std::uint8_t> disk) {
  std::vector<std::uint8_t> out(disk.begin(), disk.end());
  const auto takeChanged = [&](std::size_t at, std::size_t length) {
    const auto ours = image.subspan(at, length);
    if (!std::equal(ours.begin(), ours.end(), known.begin() + static_cast<std::ptrdiff_t>(at))) {
      std::copy(ours.begin(), ours.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
  };
  takeChanged(0, kHeaderSize);
  for (int n = 1; n <= spec.entries; ++n) takeChanged(entryOffset(spec, n, 0), spec.entrySize());
  return out;
}

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

void RuleFile::readEntry(int n, std::span<std::uint32_t> words) const {
  auto at = entryOffset(*spec_, n, words.size());
  for (auto& w : words) {
    w = std::uint32_t{image_[at]} | std::uint32_t{image_[at + 1]} << 8 |
        std::uint32_t{image_[at + 2]} << 16 | std::uint32_t{image_[at + 3]} << 24;
    at += 4;
  }
}

void RuleFile::writeEntry(int n, std::span<const std::uint32_t> words) {
  auto at = entryOffset(*spec_, n, words.size());
  for (auto w : words) {
    for (int b = 0; b < 4; ++b) image_[at++] = static_cast<std::uint8_t>(w >> (8 * b));
  }
}

RuleDataSet::RuleDataSet(const Registry& registry, FileAccess& files)
    : registry_(registry), io_(files), files_{RuleFile(kCatalogue[0]), RuleFile(kCatalogue[1]),
                                              RuleFile(kCatalogue[2]), RuleFile(kCatalogue[3]),
                                              RuleFile(kCatalogue[4]), RuleFile(kCatalogue[5]),
                                              RuleFile(kCatalogue[6]), RuleFile(kCatalogue[7]),
                                              RuleFile(kCatalogue[8])} {}

std::string RuleDataSet::LocateDataFolder() const {
  std::string folder;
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
  const std::uint64_t size = io_.size(h);
  io_.read(h, f.image_);
  f.known_ = f.image_;
  f.knownSize_ = size;
  f.complete_ = true;
}

void RuleDataSet::LoadAll() {
  const auto folder = LocateDataFolder();
  for (auto& f : files_) f.modified_ = false;
  folder_ = folder;
  for (auto& f : files_) f.path_ = folder + std::string(f.spec().name);

  const FileAccess::Batch batch(io_);
  OpenFiles open(io_);
  for (auto& f : files_) open.add(io_.open(f.path_));
  for (std::size_t i = 0; i < files_.size(); ++i) readInto(files_[i], open.at(i));
  open.closeAll();
}

void RuleDataSet::requireComplete() const {
  for (const auto& f : files_) {
    if (!f.complete_) {
      throw Error("Not saved: " + std::string(f.spec().name) +
                  " was not read completely and would be damaged");
    }
  }
}

void RuleDataSet::SaveAll() {
  requireComplete();
  const FolderLock lock(pathFromUtf8(hostFolder()), lockPatience_);
  SaveAll(lock);
}

void RuleDataSet::SaveAll(const FolderLock&) {
  requireComplete();
  const FileAccess::Batch batch(io_);
  const FileImages disk = readDisk();
  FileImages next;
  bool replacesOthers = false;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto& f = files_[i];
    next[i] = merged(f.spec(), f.known_, f.image_, disk[i]);
    replacesOthers = replacesOthers || (!same(disk[i], f.known_) && !same(next[i], disk[i]));
  }
  keepBackup(disk, replacesOthers);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    auto& f = files_[i];
    OpenFiles open(io_);
    io_.write(open.add(io_.open(f.path_)), next[i]);
    open.closeAll();
    std::copy(next[i].begin(), next[i].end(), f.image_.begin());
    f.known_ = std::move(next[i]);
  }
  for (auto& f : files_) f.modified_ = false;
}

FileImages RuleDataSet::readDisk() {
  FileImages disk;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto& f = files_[i];
    disk[i].resize(f.image_.size());
    OpenFiles open(io_);
    const auto h = open.add(io_.open(f.path_));
    const std::uint64_t size = io_.size(h);
    io_.read(h, disk[i]);
    open.closeAll();
    // Another length is another file (replaced, cut or extended): its entries may no longer lie
    // where they lay when it was read.
    if (size != f.knownSize_) {
      throw Error("Not saved: " + std::string(f.spec().name) + " is " + std::to_string(size) +
                  " bytes long on disk, not " + std::to_string(f.knownSize_) +
                  " as when it was read; read the rule files again before saving");
    }
  }
  return disk;
}

void RuleDataSet::ReloadFile(RuleFileId id) {
  auto& f = file(id);
  OpenFiles open(io_);
  auto h = open.add(io_.open(f.path_));
  readInto(f, h);
  open.closeAll();
}

void RuleDataSet::keepBackupsIn(std::filesystem::path root) {
  backups_ = std::make_unique<Backups>(std::move(root));
}

std::string RuleDataSet::hostFolder() const {
  return folder_.empty() ? std::string() : io_.hostPath(folder_);
}

// The first save of a run keeps what it replaces; a later one only what another program wrote
// since, which no backup of this run holds.
void RuleDataSet::keepBackup(const FileImages& disk, bool replacesOthers) {
  if (!backups_) return;
  const std::string folder = hostFolder();
  if (backups_->keptThisRun(folder) && !replacesOthers) return;
  backups_->keep(folder, disk);
}

bool RuleDataSet::anyModified() const {
  for (const auto& f : files_) {
    if (f.modified_) return true;
  }
  return false;
}

}  // namespace kvn
