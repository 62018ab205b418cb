// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/backup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>

#include "base/errors.h"
#include "base/printable_text.h"
#include "base/sha256.h"
#include "platform/plain_files.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDataFolderLine = "data folder: ";
constexpr std::string_view kTimeLine = "time: ";
constexpr std::string_view kOriginalLine = "original: yes";
constexpr std::string_view kTakenByLine = "taken by: ";
constexpr std::string_view kDigestLine = "sha256 ";
// Written under another name and renamed when complete: a backup is finished, in one step, when
// its text file appears.
constexpr std::string_view kPartialInfoFile = "backup.txt.part";
// A backup being removed is first renamed to this and its number, which no backup bears: it
// leaves the list in one step, so a removal cut short never leaves a damaged backup listed.
constexpr std::string_view kRemovedPrefix = "removed-";

// When this run began: an unfinished backup folder older than that was left by a run that ended
// while it wrote, and is removed; a younger one may be another program's, still being written.
const fs::file_time_type kRunStart = fs::file_time_type::clock::now();

// A data folder's path can be longer than a file name may be and hold any character; a hash of it
// names its folder instead, and the backups' text files say which folder it is.
std::string keyOf(std::string_view dataFolder) {
  std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (const unsigned char c : dataFolder) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string folderName(unsigned long number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04lu", number);
  return text;
}

// Only the name this program gives a backup counts: four digits at least, no more zeros in front
// than that needs, 1 to kMaxNumber. So "0000", "1" beside "0001", or ten digits never pass for a
// backup, nor overflow the count.
std::optional<unsigned long> numberOf(const std::string& name) {
  if (name.size() < 4 || name.size() > 9 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const unsigned long number = std::stoul(name);
  if (number == 0 || folderName(number) != name) return std::nullopt;
  return number;
}

bool isFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::directory;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
  return text;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool isDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string infoText(const BackupInfo& info) {
  // The folder's name could hold a line feed; escaped, it cannot add lines of its own.
  std::string text = "Korvane rule files as they were before a save\n" +
                     std::string(kDataFolderLine) + printableText(info.dataFolder) + "\n" +
                     std::string(kTimeLine) + info.time + "\n";
  if (info.original) text += std::string(kOriginalLine) + "\n";
  if (!info.takenBy.empty()) text += std::string(kTakenByLine) + printableText(info.takenBy) + "\n";
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    text +=
        std::string(kDigestLine) + std::string(kCatalogue[i].name) + ": " + info.digests[i] + "\n";
  }
  return text;
}

void parseInfo(std::string_view text, BackupInfo& info) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // A text file saved again by a Windows editor ends its lines in CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kDataFolderLine)) info.dataFolder = line.substr(kDataFolderLine.size());
    if (line.starts_with(kTimeLine)) info.time = line.substr(kTimeLine.size());
    if (line == kOriginalLine) info.original = true;
    if (line.starts_with(kTakenByLine)) info.takenBy = line.substr(kTakenByLine.size());
    if (!line.starts_with(kDigestLine)) continue;
    const std::string_view rest = line.substr(kDigestLine.size());
    const std::size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string_view digest = rest.substr(colon + 2);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      if (rest.substr(0, colon) == kCatalogue[i].name && isDigest(digest)) {
        info.digests[i] = digest;
      }
    }
  }
}

struct Numbered {
  unsigned long number;
  BackupInfo info;
};

// The finished backups in one data folder's folder, oldest first, the original marked. Their
// original is the one whose text file says so; in backups older than that mark, the first.
std::vector<Numbered> numberedIn(const fs::path& group) {
  std::vector<Numbered> found;
  std::error_code ec;
  for (fs::directory_iterator it(group, ec), end; !ec && it != end; it.increment(ec)) {
    const auto number = numberOf(it->path().filename().string());
    if (!number || !isFolder(*it)) continue;
    const fs::path infoFile = it->path() / Backups::kInfoFile;
    std::error_code missing;
    if (fs::symlink_status(infoFile, missing).type() == fs::file_type::not_found) continue;
    BackupInfo info;
    info.id = std::to_string(*number);
    info.folder = it->path();
    try {
      const auto bytes = readRegularFile(infoFile, Backups::kMaxInfoBytes);
      parseInfo({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, info);
    } catch (const Error& e) {
      info.problem = e.what();
    }
    found.push_back({*number, std::move(info)});
  }
  std::sort(found.begin(), found.end(),
            [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
  const bool marked =
      std::any_of(found.begin(), found.end(), [](const Numbered& n) { return n.info.original; });
  if (!marked && !found.empty()) found.front().info.original = true;
  return found;
}

std::vector<BackupInfo> backupsIn(const fs::path& group) {
  std::vector<BackupInfo> backups;
  for (auto& n : numberedIn(group)) backups.push_back(std::move(n.info));
  return backups;
}

void removeBackupFolder(const fs::path& folder) {
  const fs::path removed =
      folder.parent_path() / (std::string(kRemovedPrefix) + folder.filename().string());
  try {
    renameEntry(folder, removed);
  } catch (const fs::filesystem_error&) {
    return;  // still whole and listed; the next save tries again
  }
  std::error_code ec;
  fs::remove_all(removed, ec);
}

// What runs that ended while they wrote left behind: backup folders without their text file,
// and backups whose removal was cut short.
void removeLeftovers(const fs::path& group) {
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(group, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isFolder(*it)) continue;
    const std::string name = it->path().filename().string();
    if (name.starts_with(kRemovedPrefix) && numberOf(name.substr(kRemovedPrefix.size()))) {
      leftovers.push_back(it->path());
      continue;
    }
    std::error_code missing;
    std::error_code age;
    if (numberOf(name) &&
        fs::symlink_status(it->path() / Backups::kInfoFile, missing).type() ==
            fs::file_type::not_found &&
        fs::last_write_time(it->path(), age) < kRunStart && !age) {
      leftovers.push_back(it->path());
    }
  }
  for (const auto& folder : leftovers) {
    std::error_code removed;
    fs::remove_all(folder, removed);
  }
}

// The original stays, and so does a backup whose text file cannot be read: it may be the
// original. Of the others only the newest are kept.
void prune(const fs::path& group) {
  removeLeftovers(group);
  std::vector<fs::path> others;
  for (const auto& n : numberedIn(group)) {
    if (!n.info.original && n.info.problem.empty()) others.push_back(n.info.folder);
  }
  if (others.size() <= Backups::kKeptBesidesOriginal) return;
  others.resize(others.size() - Backups::kKeptBesidesOriginal);
  for (const auto& folder : others) removeBackupFolder(folder);
}

// Takes the number after the newest finished backup, or the next free one: another program may
// be taking a backup of the same folder, and an unfinished folder may lie anywhere.
fs::path claimFolder(const fs::path& group, const std::vector<Numbered>& finished,
                     unsigned long& number) {
  number = finished.empty() ? 0 : finished.back().number;
  while (number < Backups::kMaxNumber) {
    const fs::path folder = group / folderName(++number);
    if (makeFolder(folder)) return folder;
  }
  throw Error("Not saved: no backup number is left in " + group.string() + " after " +
              folderName(number) + "; move the backup of that number away");
}

fs::path userDataFolder() {
#ifdef _WIN32
  // The wide form: the narrow one is in the ANSI code page and loses letters outside it.
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  return local && *local ? fs::path(local) : fs::path();
#else
  // A relative XDG_DATA_HOME is invalid and is to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) / ".local" / "share" : fs::path();
#endif
}

}  // namespace

bool BackupInfo::hasDigests() const {
  return std::any_of(digests.begin(), digests.end(), [](const auto& d) { return !d.empty(); });
}

const BackupInfo* Backups::keptThisRun(const std::string& dataFolder) const {
  const auto it = kept_.find(dataFolder);
  return it == kept_.end() ? nullptr : &it->second;
}

const BackupInfo& Backups::keep(const std::string& dataFolder, const FileImages& current) {
  if (root_.empty()) {
    throw Error("Not saved: no folder for backups (the environment names no home folder)");
  }
  const fs::path group = folderOf(dataFolder);
  BackupInfo info;
  info.dataFolder = dataFolder;
  info.time = utcNow();
  info.takenBy = takenBy_;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) info.digests[i] = sha256Hex(current[i]);
  try {
    // The folders made here are flushed too, each in the folder that holds its name.
    std::vector<fs::path> flushed{group};
    std::vector<fs::path> missing;
    for (fs::path f = group; !fs::exists(f) && f.has_relative_path(); f = f.parent_path()) {
      flushed.push_back(f.parent_path());
      missing.push_back(f);
    }
    for (auto f = missing.rbegin(); f != missing.rend(); ++f) makeFolder(*f);
    const auto finished = numberedIn(group);
    info.original = finished.empty();
    unsigned long number = 0;
    info.folder = claimFolder(group, finished, number);
    info.id = std::to_string(number);
    try {
      for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        writeNewFileDurably(info.folder / kCatalogue[i].name, current[i]);
      }
      writeNewFileDurably(info.folder / kPartialInfoFile, bytesOf(infoText(info)));
      renameEntry(info.folder / kPartialInfoFile, info.folder / kInfoFile);
      // Every name on the way to the files, so that none of them is lost once a rule file changes.
      flushFolder(info.folder);
      for (const auto& folder : flushed) flushFolder(folder);
    } catch (...) {
      std::error_code ec;
      fs::remove_all(info.folder, ec);
      throw;
    }
  } catch (const fs::filesystem_error& e) {
    throw Error("Not saved: cannot write a backup to " + e.path1().string() + ": " +
                e.code().message());
  }
  prune(group);
  return kept_[dataFolder] = std::move(info);
}

std::vector<BackupInfo> Backups::all() const {
  std::vector<std::vector<BackupInfo>> groups;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isFolder(*it)) continue;
    auto backups = backupsIn(it->path());
    if (!backups.empty()) groups.push_back(std::move(backups));
  }
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    return a.front().dataFolder < b.front().dataFolder;
  });
  std::vector<BackupInfo> backups;
  for (auto& group : groups) std::move(group.begin(), group.end(), std::back_inserter(backups));
  return backups;
}

std::vector<BackupInfo> Backups::of(const std::string& dataFolder) const {
  return backupsIn(folderOf(dataFolder));
}

FileImages Backups::read(const BackupInfo& backup) const {
  const auto damaged = [&](const std::string& why) {
    return Error("backup " + backup.id + " is damaged: " + why);
  };
  if (!backup.problem.empty()) throw damaged(backup.problem);
  FileImages images;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const auto& shape = kCatalogue[i];
    const fs::path file = backup.folder / shape.name;
    try {
      images[i] = readRegularFile(file, shape.imageSize());
    } catch (const Error& e) {
      throw damaged(e.what());
    }
    if (images[i].size() != shape.imageSize()) {
      throw damaged(file.string() + " has " + std::to_string(images[i].size()) + " of " +
                    std::to_string(shape.imageSize()) + " bytes");
    }
  }
  // A backup that has digests has one for every file: a missing one is as wrong as a changed one.
  if (!backup.hasDigests()) return images;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const fs::path file = backup.folder / kCatalogue[i].name;
    if (backup.digests[i].empty()) {
      throw damaged(std::string(kInfoFile) + " holds no digest of " + file.string());
    }
    if (sha256Hex(images[i]) != backup.digests[i]) {
      throw damaged(file.string() + " changed after it was kept (its SHA-256 is not the one in " +
                    std::string(kInfoFile) + ")");
    }
  }
  return images;
}

fs::path Backups::folderOf(const std::string& dataFolder) const {
  return root_ / keyOf(dataFolder);
}

fs::path userBackupFolder() {
  const fs::path base = userDataFolder();
  return base.empty() ? base : base / "korvane-editor" / "backups";
}

}  // namespace kvn
