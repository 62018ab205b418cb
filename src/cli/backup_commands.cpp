// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backup_commands.h"

#include <algorithm>
#include <ostream>

#include "base/printable_text.h"
#include "cli/field_access.h"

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

}  // namespace

const BackupInfo& chosenBackup(const std::vector<BackupInfo>& backups,
                               const std::optional<std::string>& id, const std::string& folder) {
  const std::string number = id ? std::to_string(numberOf(*id)) : "";
  if (backups.empty()) throw InputError("no backup of " + folder);
  const auto it = std::find_if(backups.begin(), backups.end(), [&](const BackupInfo& b) {
    return id ? b.id == number : b.original;
  });
  if (it == backups.end()) {
    throw InputError("no backup " + number + " of " + folder + " (see: korvane-rules backup list)");
  }
  return *it;
}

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
        << (b.original ? "  original" : "");
    if (!b.problem.empty()) out << "  damaged: " << printableText(b.problem);
    out << "\n";
  }
}

BroughtBackup bringBackup(RuleDataSet& data, const std::optional<std::string>& id) {
  Backups& backups = *data.backups();
  const std::string folder = data.hostFolder();
  BroughtBackup brought{chosenBackup(backups.of(folder), id, folder), false};
  const FileImages images = backups.read(brought.info);
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    RuleFile& file = data.file(kCatalogue[i].id);
    const auto image = file.image();
    if (std::equal(image.begin(), image.end(), images[i].begin(), images[i].end())) continue;
    std::copy(images[i].begin(), images[i].end(), image.begin());
    file.setModified(true);
    brought.changed = true;
  }
  return brought;
}

void restoreBackup(Source& source, const std::optional<std::string>& id, bool dryRun,
                   std::ostream& out) {
  RuleDataSet& data = source.load();
  const std::string folder = data.hostFolder();
  const Records before = dryRun ? snapshot(data, allUnits()) : Records();
  const auto [backup, changed] = bringBackup(data, id);
  const std::string which = "backup " + backup.id + " (" + printableText(backup.time) + ")";
  // Older backups hold no digests; they are restored, and the user told so.
  const std::string unchecked =
      backup.hasDigests() ? "" : "; it was taken without digests, so its files were not checked";
  if (!changed) {
    out << "the rule files hold " << which << " already; nothing written" << unchecked << "\n";
    return;
  }
  if (dryRun) {
    for (const auto& line : differences(before, snapshot(data, allUnits()))) out << line << "\n";
    out << "dry run: " << which << " would be restored in " << folder << "; nothing written"
        << unchecked << "\n";
    return;
  }
  source.save();
  out << which << " restored in " << folder << "; the files it replaced are kept as backup "
      << data.backups()->keptThisRun(folder)->id << unchecked << "\n";
}

}  // namespace kvn::cli
