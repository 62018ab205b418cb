// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the rule files come from: the installation record of a Wine prefix, as the editor finds
// them, or a folder of rule files given directly.

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/folder_lock.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "store/rule_data_set.h"

namespace kvn::cli {

struct Origin {
  enum class Kind { Prefix, Folder };
  Kind kind = Kind::Prefix;
  std::filesystem::path path;  // the prefix, or the folder of rule files
};

struct Location {
  std::string registryKey;    // where the record was found
  std::string installFolder;  // as recorded
  std::string dataFolder;     // the Windows path of the rule files' folder
};

// One rule file that cannot be read whole.
struct FileProblem {
  RuleFileId file;
  std::string problem;
};

// What to do when the installation is not where the command looked: name it.
std::string nextStepWithoutRecord();

class Source {
 public:
  // A source for reading opens the rule files for reading only; only one that writes them opens
  // them for writing too, so that files nobody may write can still be read.
  // `notices`, when given, is told once that an earlier save into the folder had not finished and
  // the files were put back, when a load or save finds one.
  explicit Source(Origin origin, OpenFor mode = OpenFor::Reading, std::ostream* notices = nullptr);
  // The rule files read through `system` (a test's file layer) rather than the system's own.
  Source(Origin origin, SystemAccess system, OpenFor mode, std::ostream* notices);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  const Origin& origin() const { return origin_; }
  // The installation record; nothing when the prefix has none. A folder has none either.
  std::optional<Location> locate() const;
  // The host folder of the rule files. Throws InputError when there is no installation.
  std::filesystem::path hostFolder() const;

  // Reads all nine files; throws InputError naming the first that cannot be read.
  RuleDataSet& load();
  const RuleDataSet& data() const { return *data_; }
  // Reads the files one by one, so that every file that cannot be read is found.
  std::vector<FileProblem> readEach();
  // The backups that saves keep.
  const Backups* backups() const { return data_->backups(); }
  // What the backup that the next save keeps says took it.
  void describeSave(std::string takenBy) { data_->backups()->setTakenBy(std::move(takenBy)); }
  // Creates the missing rule file `file` holding `bytes`, where a load looks for it. Throws Error
  // naming it when it cannot, and never replaces a file that is there.
  void createMissing(RuleFileId file, std::span<const std::uint8_t> bytes);
  // The files that loaded but that a save could not open for writing, each with the system's
  // reason.
  std::vector<FileProblem> unwritable() const;
  // Takes the lock of the rule files' folder and holds it until the source ends: from here a
  // read and the write that follows it see no other writer in between. Waits without end while
  // another holds it (scripts rely on the runs taking turns); a wait that lasts says so once on
  // `notices`, so that a user sees why the command does not return.
  void lockFolder(std::ostream& notices);
  // Writes the images back, as the editor's File > Save does: all nine or none. A failure names
  // every file it touched and says what the files hold now.
  void save();

 private:
  Origin origin_;
  OpenFor mode_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<FileAccess> files_;
  std::ostream* notices_;
  // Files that may be written, through which a source for reading puts back an interrupted save.
  std::unique_ptr<FileAccess> repair_;
  std::unique_ptr<RuleDataSet> data_;
  std::optional<FolderLock> lock_;

  void tellNotice();
};

}  // namespace kvn::cli
