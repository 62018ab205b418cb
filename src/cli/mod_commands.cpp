// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/mod_commands.h"

#include <algorithm>
#include <ostream>

#include "cli/backup_commands.h"
#include "cli/commands.h"
#include "cli/field_access.h"

namespace kvn::cli {

namespace {

std::string counted(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string wordList(const std::vector<int>& words) {
  std::string list;
  for (int k : words) list += (list.empty() ? "" : ", ") + std::to_string(k);
  return (words.size() == 1 ? "word " : "words ") + list;
}

// All files' changes, one per field or word; where two files give one of them different values,
// a line naming both, after which the later file's value stands only when forced.
Mod combined(const std::vector<ModFile>& files, bool revert, bool force, std::ostream& out,
             std::size_t& conflicts) {
  Mod all;
  // Runs parallel to all.changes: givenBy[k] is the index of the file whose value all.changes[k]
  // holds. The two grow together, so that a later conflict can name the right path.
  std::vector<std::size_t> givenBy;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Reversing comes before the comparison, so a revert compares the values to go back to. Two
    // mods that take 100 to 120 and 100 to 130 clash when applied, but not when reverted, as both
    // then aim at 100.
    const Mod mod = revert ? reversed(files[i].mod) : files[i].mod;
    for (const auto& change : mod.changes) {
      const auto it = std::find_if(all.changes.begin(), all.changes.end(),
                                   [&](const ModChange& c) { return c.sameTarget(change); });
      if (it == all.changes.end()) {
        all.changes.push_back(change);
        givenBy.push_back(i);
        continue;
      }
      // Files that agree on `to` do not conflict even when their `from` differs. The first file's
      // change stays, and with it the `from` that the installation is checked against.
      if (it->to == change.to) continue;
      std::size_t& earlier = givenBy[it - all.changes.begin()];
      const std::string& a = files[earlier].path;
      const std::string& b = files[i].path;
      out << "conflict between " << a << " and " << b << ": " << change.label() << ": " << a << " "
          << it->show(it->to) << ", " << b << " " << change.show(change.to)
          << (force ? "; " + b + " wins" : "") << "\n";
      ++conflicts;
      // The later change takes the place of the earlier one, so a target still has one entry.
      // Without force the earlier value stays, and the count alone makes applyMods stop.
      if (force) {
        *it = change;
        earlier = i;
      }
    }
  }
  return all;
}

}  // namespace

Records backupRecords(const Source& source, const std::optional<std::string>& id) {
  // A second source, opened for reading, takes the backup's bytes, so the images of `source` keep
  // what they hold. It is never saved.
  Source copy(source.origin());
  RuleDataSet& data = copy.load();
  const FileImages images = backupImages(copy, id);
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const auto image = data.file(kCatalogue[i].id).image();
    // The bytes go over the loaded image in place, so backup image i must belong to catalogue file
    // i and be no longer than it.
    std::copy(images[i].begin(), images[i].end(), image.begin());
  }
  return snapshot(data, allUnits());
}

int applyMods(Source& source, const std::vector<ModFile>& files, const ModRun& how,
              std::ostream& out, std::ostream& err) {
  std::size_t conflicts = 0;
  const Mod all = combined(files, how.revert, how.force, out, conflicts);
  // The lock comes before the load, so no other writer can come between the values compared here
  // and the save that replaces them.
  source.lockFolder(err);
  const ModPlan plan = applyMod(source.load(), all, how.force);

  // In a revert the change runs from the mod's value back to the base's.
  const std::string from = how.revert ? "mod " : "base ";
  const std::string to = how.revert ? ", base " : ", mod ";
  for (const auto& conflict : plan.conflicts) {
    const ModChange& c = *conflict.change;
    out << "conflict: " << c.label() << ": " << from << c.show(c.from) << to << c.show(c.to)
        << ", installation " << c.show(conflict.installed) << (how.force ? "; the mod wins" : "")
        << "\n";
  }
  // Both kinds count together: one clash between files and two with the installation give "3
  // conflicts".
  conflicts += plan.conflicts.size();
  if (conflicts > 0 && !how.force) {
    out << counted(conflicts, "conflict") << "; nothing written (--force lets the mod win)\n";
    return kNegative;
  }

  std::vector<std::string> lines;
  for (const auto& write : plan.writes) {
    const ModChange& c = *write.change;
    std::string line = c.label() + ": " + c.show(write.installed) + " -> " + c.show(c.to);
    if (!write.alsoWritten.empty()) line += " (also writes " + wordList(write.alsoWritten) + ")";
    lines.push_back(line);
  }
  const std::string already =
      plan.already == 0 ? "" : counted(plan.already, "change") + " already made; ";
  // Tested before the dry run, so both kinds of run say the same when there is nothing to write,
  // and no save is started.
  if (plan.writes.empty()) {
    out << already << "no change; nothing written\n";
    return kDone;
  }
  if (how.dryRun) {
    for (const auto& line : lines) out << line << "\n";
    out << already << "dry run: " << counted(plan.writes.size(), "change")
        << " would be written; nothing written\n";
    return kDone;
  }
  // Shown once written: a save that is refused must not have told of changes as if made.
  source.describeSave("korvane-rules " + how.command + ": " +
                      counted(plan.writes.size(), "change") + " made");
  source.save();
  for (const auto& line : lines) out << line << "\n";
  out << already << counted(plan.writes.size(), "change") << " made; rule files written\n";
  return kDone;
}

}  // namespace kvn::cli
