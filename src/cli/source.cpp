// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/source.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "cli/field_access.h"
#include "platform/plain_files.h"
#include "platform/platform.h"
#include "store/backup.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

// A folder given directly has no installation record.
class NoRegistry : public Registry {
 public:
  std::optional<RegistryValue> machineValue(std::string_view, std::string_view) const override {
    // With no value to find, locate() gives nothing for a folder source, which is why hostFolder()
    // answers for a folder before it asks for a record.
    return std::nullopt;
  }
};

// A file that loads but that a save cannot open: what stops the save, and what to do.
std::string unwritableText(const IoError& e) {
  return std::string(e.code() == 5 ? "read-only" : "not writable") + " (" + e.what() +
         "): it can be read, but a save stops at it; make it writable to change the rules";
}

std::string problemOf(const IoError& e, const fs::path& host, std::size_t imageSize, OpenFor mode) {
  // load() compares the problem with this very word to decide whether to suggest a restore, so the
  // two texts must change together.
  if (e.code() == 2 || e.code() == 3) return "missing";
  // Only a regular file is refused for being read-only; what stands in the place of one is
  // refused as it is.
  std::error_code ec;
  if (mode == OpenFor::ReadingAndWriting && e.code() == 5 && fs::is_regular_file(host, ec)) {
    return unwritableText(e);
  }
  if (e.code() == 100) {
    std::error_code ec;
    // The overload with an error code does not throw, so a size that cannot be had becomes "?" and
    // the problem is still reported. A file of 300 bytes where 400 are needed reads "too short:
    // 300 of 400 bytes".
    const auto size = fs::file_size(host, ec);
    return "too short: " + (ec ? std::string("?") : std::to_string(size)) + " of " +
           std::to_string(imageSize) + " bytes";
  }
  return e.what();
}

}  // namespace

std::string nextStepWithoutRecord() {
  if (!kWinePrefixes) return "name the folder of the game's nine rule files with --data FOLDER";
  return "name the game's Wine prefix with --prefix PREFIX, or the folder of its nine rule files "
         "with --data FOLDER";
}

namespace {

// The path mapper reads a path without a drive letter from the root, as Windows would. On Windows
// the system itself has no path.
Origin absolute(Origin origin) {
  if (!origin.path.empty()) origin.path = fs::absolute(origin.path);
  return origin;
}

// A prefix supplies both the registry and the files. A folder supplies files only, and the empty
// registry lets the rest of the class work without a null test.
SystemAccess accessOf(const Origin& origin, OpenFor mode) {
  if (origin.kind == Origin::Kind::Prefix) return systemAccess(origin.path, mode);
  return {std::make_unique<NoRegistry>(), folderFileAccess(origin.path, mode)};
}

}  // namespace

// The path is made absolute for both arguments, so origin_ and the file layer name the same place
// even if the working folder changes later.
Source::Source(Origin origin, OpenFor mode, std::ostream* notices)
    : Source(absolute(origin), accessOf(absolute(origin), mode), mode, notices) {}

Source::Source(Origin origin, SystemAccess system, OpenFor mode, std::ostream* notices)
    : origin_(std::move(origin)),
      mode_(mode),
      registry_(std::move(system.registry)),
      files_(std::move(system.files)),
      notices_(notices) {
  // data_ is given the registry and the file layer by reference. They are declared before it in
  // the class, as repair_ is, so they are built first and destroyed after it; keep that order.
  data_ = std::make_unique<RuleDataSet>(*registry_, *files_);
  data_->keepBackupsIn(userBackupFolder());
  // A source for reading puts back the files of an interrupted save through files it may write.
  if (mode_ == OpenFor::Reading) {
    repair_ = accessOf(origin_, OpenFor::ReadingAndWriting).files;
    data_->putBackThrough(*repair_);
  }
}

Source::~Source() = default;

std::optional<Location> Source::locate() const {
  const auto value = registry_->machineValue(kInstallKey, kInstallValue);
  if (!value) return std::nullopt;
  // Throws for a value that is no text, as the editor does.
  return Location{.registryKey = "HKEY_LOCAL_MACHINE" + value->key,
                  .installFolder = value->text,
                  .dataFolder = data_->LocateDataFolder()};
}

fs::path Source::hostFolder() const {
  std::error_code ec;
  // The origin's path is checked as a prefix only on a platform that has Wine prefixes; elsewhere
  // the path may be empty, and the record alone decides.
  const bool throughPrefix = origin_.kind == Origin::Kind::Prefix && kWinePrefixes;
  if ((throughPrefix || origin_.kind == Origin::Kind::Folder) &&
      !fs::is_directory(origin_.path, ec)) {
    throw InputError("no such folder: " + origin_.path.string() + "; " +
                     (origin_.kind == Origin::Kind::Folder
                          ? std::string("give --data the folder that holds the nine rule files")
                          : nextStepWithoutRecord()));
  }
  if (origin_.kind == Origin::Kind::Folder) return origin_.path;
  const auto where = locate();
  if (!where) {
    // system.reg is looked for only once no record was found, to tell a folder that is no prefix
    // from a prefix without the game.
    if (throughPrefix && !fs::exists(origin_.path / "system.reg", ec)) {
      throw InputError(origin_.path.string() + " is no Wine prefix: it has no system.reg; " +
                       nextStepWithoutRecord());
    }
    const std::string record =
        throughPrefix ? " in " + (origin_.path / "system.reg").string() : std::string();
    throw InputError("no installation record" + record + ": " +
                     missingRecordText(kInstallKey, kInstallValue) + "; " +
                     nextStepWithoutRecord());
  }
  try {
    // Turns the recorded Windows path into one of the host. A drive that cannot be mapped becomes
    // an InputError, like the other ways in which this method finds no folder.
    return hostPathOf(origin_.path, where->dataFolder);
  } catch (const IoError& e) {
    throw InputError("the data folder " + where->dataFolder + " is on no drive: " + e.what());
  }
}

RuleDataSet& Source::load() {
  const auto problems = readEach();
  if (!problems.empty()) {
    // readEach() lists problems in catalogue order, so this is the first file at fault in that
    // order; the others are not named here.
    const auto& first = problems.front();
    const std::string restore =
        first.problem == "missing"
            ? "; korvane-rules backup restore puts it back from a backup that a save kept (see "
              "korvane-rules backup list)"
            : "";
    throw InputError(hostFolder().string() + ": " + std::string(shapeOf(first.file).name) + " " +
                     first.problem + restore);
  }
  return *data_;
}

std::vector<FileProblem> Source::readEach() {
  // Called for its exceptions only: a missing folder or record is told as such, before the load
  // could fail on the files.
  hostFolder();
  std::vector<FileProblem> problems;
  try {
    // A lock this source holds already is handed to the load; save() does the same, so both work
    // under the lock that lockFolder() took.
    if (lock_) {
      data_->LoadAll(*lock_);
    } else {
      data_->LoadAll();
    }
    tellNotice();
    return problems;
  } catch (const IoError&) {
    // All opens come before all reads: look at each file on its own to name every one at fault.
  }
  for (const auto& shape : kCatalogue) {
    auto& file = data_->file(shape.id);
    try {
      // Each file is tried inside its own try block, so one failure does not hide those after it.
      // Files that can be read are loaded even so.
      data_->ReloadFile(shape.id);
    } catch (const IoError& e) {
      problems.push_back({shape.id, problemOf(e, pathFromUtf8(files_->hostPath(file.path())),
                                              shape.imageSize(), mode_)});
    }
  }
  return problems;
}

std::vector<FileProblem> Source::unwritable() const {
  // Opening a file for writing changes nothing in it, not even its time.
  const auto files = origin_.kind == Origin::Kind::Prefix
                         ? systemAccess(origin_.path, OpenFor::ReadingAndWriting).files
                         : folderFileAccess(origin_.path, OpenFor::ReadingAndWriting);
  std::vector<FileProblem> problems;
  for (const auto& shape : kCatalogue) {
    const RuleFile& file = data_->file(shape.id);
    // A file that is not complete did not load and is for readEach() to report; here it would be
    // named a second time.
    if (!file.complete()) continue;
    try {
      // Closed as soon as it opens, since only the success of the open matters. When the open
      // throws, there is no handle to close.
      files->close(files->open(file.path()));
    } catch (const IoError& e) {
      problems.push_back({shape.id, unwritableText(e)});
    }
  }
  return problems;
}

void Source::createMissing(RuleFileId file, std::span<const std::uint8_t> bytes) {
  // The path comes from the same file layer that loads use, so the new file stands where the next
  // load looks. The image in memory is not changed; a load has to follow.
  const fs::path host = pathFromUtf8(files_->hostPath(data_->file(file).path()));
  try {
    writeNewFileDurably(host, bytes);
  } catch (const fs::filesystem_error& e) {
    throw Error("cannot put back " + host.string() + ": " + e.code().message());
  }
}

void Source::lockFolder(std::ostream& notices) {
  // A second call keeps the lock already held, so callers need not know whether it was taken.
  if (lock_) return;
  const auto folder = hostFolder();
  try {
    // The first try lasts a second, so a short wait passes without a message. When it fails, lock_
    // is left empty and the second try below has no time limit; the notice is flushed before it,
    // or it might not show during the wait.
    lock_.emplace(folder, std::chrono::seconds(1));
  } catch (const FolderBusy&) {
    notices << "korvane-rules: waiting for another program that is changing the rule files in "
            << folder.string() << "\n"
            << std::flush;
    lock_.emplace(folder);
  }
}

void Source::save() {
  // A logic_error and not an InputError, because the mistake is the caller's: applyMods, for one,
  // needs a source opened for ReadingAndWriting unless it is a dry run or has nothing to write.
  if (mode_ == OpenFor::Reading) throw std::logic_error("a source for reading does not save");
  if (lock_) {
    data_->SaveAll(*lock_);
  } else {
    data_->SaveAll();
  }
  tellNotice();
}

void Source::tellNotice() {
  // The notice is taken whether or not there is a stream to tell; without one it is dropped.
  if (const auto notice = data_->takeNotice(); notice && notices_) {
    *notices_ << "korvane-rules: " << *notice << "\n" << std::flush;
  }
}

}  // namespace kvn::cli
