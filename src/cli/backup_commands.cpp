// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backup_commands.h"

#include <algorithm>
#include <ostream>

#include "base/printable_text.h"
#include "cli/field_access.h"
#include "cli/records.h"
#include "rules/catalogue.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

// A backup's number as `backup list` shows it, or with the zeros of its folder's name in front.
unsigned long numberOf(const std::string& id) {
  const std::size_t digits =
      id.find_first_not_of('0') == std::string::npos ? 0 : id.size() - id.find_first_not_of('0');
  const bool wellFormed =
      !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!wellFormed || digits == 0 || digits > 9) {
    throw InputError("'" + printableText(id) +
                     "' is no backup number; give one that `korvane-rules backup list` shows, "
                     "or none for the original");
  }
  return std::stoul(id);
}

// How many entries of the file differ between the two images; the header counts as none.
int changedEntries(const RuleFileShape& shape, std::span<const std::uint8_t> a,
                   std::span<const std::uint8_t> b) {
  int entries = 0;
  for (int n = 0; n < shape.entries; ++n) {
    const std::size_t at = kHeaderSize + static_cast<std::size_t>(n) * shape.entrySize();
    entries +=
        std::equal(a.begin() + at, a.begin() + at + shape.entrySize(), b.begin() + at) ? 0 : 1;
  }
  return entries;
}

std::string label(const BackupInfo& backup) {
  return "backup " + backup.id + " (" + printableText(backup.time) + ")";
}

// The backup `id` names, or without one the original. A refusal says which backups there are.
const BackupInfo& chosen(const std::vector<BackupInfo>& backups,
                         const std::optional<std::string>& id, const std::string& folder) {
  const std::string number = id ? std::to_string(numberOf(*id)) : "";
  if (backups.empty()) {
    throw InputError("no backup of " + folder + " in " + userBackupFolder().string() +
                     "; the first save of each run keeps one (see: korvane-rules backup list)");
  }
  const auto it = std::find_if(backups.begin(), backups.end(), [&](const BackupInfo& b) {
    return id ? b.id == number : b.original;
  });
  if (it == backups.end()) {
    std::string numbers;
    for (const auto& b : backups) numbers += (numbers.empty() ? "" : ", ") + b.id;
    throw InputError("no backup " + number + " of " + folder + "; it has backups " + numbers +
                     " (see: korvane-rules backup list)");
  }
  return *it;
}

// The backup's files, checked; a damaged one is refused with the backups that read whole.
FileImages verified(const Backups& backups, const std::vector<BackupInfo>& all,
                    const BackupInfo& backup) {
  try {
    return backups.read(backup);
  } catch (const Error& e) {
    std::string whole;
    for (const auto& other : all) {
      if (other.id == backup.id) continue;
      try {
        backups.read(other);
        whole += (whole.empty() ? "" : ", ") + label(other);
      } catch (const Error&) {
        // Damaged too: not one to offer.
      }
    }
    throw InputError(
        std::string(e.what()) + "; " +
        (whole.empty() ? "no other backup of the folder reads whole"
                       : "these read whole: " + whole + " (korvane-rules backup restore NUMBER)"));
  }
}

}  // namespace

void listBackups(const Backups& backups, std::ostream& out) {
  const auto all = backups.all();
  if (all.empty()) {
    out << "no backups in " << printableText(backups.root().string()) << "\n";
    return;
  }
  std::size_t idWidth = 0;
  for (const auto& b : all) idWidth = std::max(idWidth, b.id.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& b = all[i];
    const fs::path group = b.folder.parent_path();
    if (i == 0 || all[i - 1].folder.parent_path() != group) {
      out << (i == 0 ? "" : "\n") << "data folder " << printableText(b.dataFolder)
          << ", backups in " << printableText(group.string()) << ":\n";
    }
    out << "  " << std::string(idWidth - b.id.size(), ' ') << b.id << "  " << printableText(b.time)
        << (b.original          ? "  original"
            : b.takenBy.empty() ? ""
                                : "          ");
    if (!b.takenBy.empty()) out << "  before " << printableText(b.takenBy);
    if (!b.problem.empty()) out << "  damaged: " << printableText(b.problem);
    out << "\n";
  }
}

FileImages backupImages(const Source& source, const std::optional<std::string>& id) {
  const std::string folder = source.data().hostFolder();
  const Backups& backups = *source.backups();
  const auto all = backups.of(folder);
  return verified(backups, all, chosen(all, id, folder));
}

void restoreBackup(Source& source, const std::optional<std::string>& id, bool dryRun,
                   std::ostream& out) {
  // A missing rule file is what a restore puts back; a file that is there but cannot be read
  // whole is the user's to look at first.
  const auto problems = source.readEach();
  const std::string folder = source.data().hostFolder();
  const Backups& backups = *source.backups();
  const auto all = backups.of(folder);
  const BackupInfo& backup = chosen(all, id, folder);
  for (const auto& p : problems) {
    if (p.problem == "missing") continue;
    throw InputError(folder + ": " + std::string(shapeOf(p.file).name) + " " + p.problem +
                     "; a restore writes only over files it can read, and puts back missing "
                     "ones: move this one aside to put back its copy from " +
                     label(backup));
  }
  const FileImages images = verified(backups, all, backup);
  std::vector<std::string> putBack;
  for (const auto& p : problems) putBack.emplace_back(shapeOf(p.file).name);
  if (dryRun && !putBack.empty()) {
    std::string names;
    for (const auto& name : putBack) names += (names.empty() ? "" : ", ") + name;
    out << "dry run: " << names << " would be put back from " << label(backup) << " in " << folder
        << ", and the other rule files restored from it; nothing written\n";
    return;
  }
  for (const auto& p : problems) {
    source.createMissing(p.file, images[static_cast<std::size_t>(p.file)]);
  }

  RuleDataSet& data = source.load();
  const Records before = dryRun ? snapshot(data, allUnits()) : Records();
  bool changed = false;
  int entries = 0;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    RuleFile& file = data.file(kCatalogue[i].id);
    const auto image = file.image();
    if (std::equal(image.begin(), image.end(), images[i].begin(), images[i].end())) continue;
    entries += changedEntries(kCatalogue[i], image, images[i]);
    std::copy(images[i].begin(), images[i].end(), image.begin());
    file.setModified(true);
    changed = true;
  }
  const std::string which = label(backup);
  // Older backups hold no digests; they are restored, and the user told so.
  const std::string unchecked =
      backup.hasDigests() ? "" : "; it was taken without digests, so its files were not checked";
  std::string created;
  for (const auto& name : putBack) created += (created.empty() ? "" : ", ") + name;
  if (!created.empty()) {
    out << created << " put back from " << which << " in " << folder << "\n";
  }
  if (!changed) {
    if (created.empty()) {
      out << "the rule files hold " << which << " already; nothing written" << unchecked << "\n";
    } else {
      out << "the other rule files hold " << which << " already" << unchecked << "\n";
    }
    return;
  }
  if (dryRun) {
    for (const auto& line : differences(before, snapshot(data, allUnits()))) out << line << "\n";
    out << "dry run: " << which << " would be restored in " << folder << "; nothing written"
        << unchecked << "\n";
    return;
  }
  source.describeSave("korvane-rules backup restore " + backup.id + ": " + std::to_string(entries) +
                      (entries == 1 ? " entry" : " entries") + " changed");
  source.save();
  out << which << " restored in " << folder << "; the files it replaced are kept as backup "
      << backups.keptThisRun(folder)->id << unchecked << "\n";
}

}  // namespace kvn::cli
