// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/source.h"

#include <chrono>
#include <system_error>

#include "cli/field_access.h"
#include "platform/platform.h"
#include "store/backup.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

// A folder given directly has no installation record.
class NoRegistry : public Registry {
 public:
  std::optional<RegistryValue> machineValue(std::string_view, std::string_view) const override {
    return std::nullopt;
  }
};

std::string problemOf(const IoError& e, const fs::path& host, std::size_t imageSize) {
  if (e.code() == 2 || e.code() == 3) return "missing";
  if (e.code() == 100) {
    std::error_code ec;
    const auto size = fs::file_size(host, ec);
    return "too short: " + (ec ? std::string("?") : std::to_string(size)) + " of " +
           std::to_string(imageSize) + " bytes";
  }
  return e.what();
}

}  // namespace

namespace {

// The path mapper reads a path without a drive letter from the root, as Windows would. On Windows
// the system itself has no path.
Origin absolute(Origin origin) {
  if (!origin.path.empty()) origin.path = fs::absolute(origin.path);
  return origin;
}

SystemAccess accessOf(const Origin& origin) {
  if (origin.kind == Origin::Kind::Prefix) return systemAccess(origin.path);
  return {std::make_unique<NoRegistry>(), folderFileAccess(origin.path)};
}

}  // namespace

Source::Source(Origin origin) : Source(absolute(origin), accessOf(absolute(origin))) {}

Source::Source(Origin origin, SystemAccess system)
    : origin_(std::move(origin)),
      registry_(std::move(system.registry)),
      files_(std::move(system.files)) {
  data_ = std::make_unique<RuleDataSet>(*registry_, *files_);
  data_->keepBackupsIn(userBackupFolder());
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
  const bool throughPrefix = origin_.kind == Origin::Kind::Prefix && kWinePrefixes;
  if ((throughPrefix || origin_.kind == Origin::Kind::Folder) &&
      !fs::is_directory(origin_.path, ec)) {
    throw InputError("no such folder: " + origin_.path.string());
  }
  if (origin_.kind == Origin::Kind::Folder) return origin_.path;
  const auto where = locate();
  if (!where) {
    if (throughPrefix && !fs::exists(origin_.path / "system.reg", ec)) {
      throw InputError(origin_.path.string() + " is no Wine prefix: it has no system.reg");
    }
    const std::string record =
        throughPrefix ? " in " + (origin_.path / "system.reg").string() : std::string();
    throw InputError("no installation record" + record + ": " +
                     missingRecordText(kInstallKey, kInstallValue));
  }
  try {
    return hostPathOf(origin_.path, where->dataFolder);
  } catch (const IoError& e) {
    throw InputError("the data folder " + where->dataFolder + " is on no drive: " + e.what());
  }
}

RuleDataSet& Source::load() {
  const auto problems = readEach();
  if (!problems.empty()) {
    const auto& first = problems.front();
    throw InputError(hostFolder().string() + ": " + std::string(specOf(first.file).name) + " " +
                     first.problem);
  }
  return *data_;
}

std::vector<FileProblem> Source::readEach() {
  hostFolder();
  std::vector<FileProblem> problems;
  try {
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
  for (const auto& spec : kCatalogue) {
    auto& file = data_->file(spec.id);
    try {
      data_->ReloadFile(spec.id);
    } catch (const IoError& e) {
      problems.push_back(
          {spec.id, problemOf(e, pathFromUtf8(files_->hostPath(file.path())), spec.imageSize())});
    }
  }
  return problems;
}

void Source::lockFolder(std::ostream& notices) {
  if (lock_) return;
  const auto folder = hostFolder();
  try {
    lock_.emplace(folder, std::chrono::seconds(1));
  } catch (const FolderBusy&) {
    notices << "korvane-rules: waiting for another program that is changing the rule files in "
            << folder.string() << "\n"
            << std::flush;
    lock_.emplace(folder);
  }
}

void Source::save() {
  if (lock_) {
    data_->SaveAll(*lock_);
  } else {
    data_->SaveAll();
  }
  tellNotice();
}

void Source::tellNotice() {
  if (const auto notice = data_->takeNotice(); notice && notices_) {
    *notices_ << "korvane-rules: " << *notice << "\n" << std::flush;
  }
}

}  // namespace kvn::cli
