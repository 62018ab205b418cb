#include "cli/source.h"

#include <system_error>

#include "cli/field_access.h"
#include "data/platform.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

// The game is a 32-bit program; a 64-bit prefix keeps its record in this key.
constexpr std::string_view kRedirectedKey = "\\SOFTWARE\\Wow6432Node\\Brelmont\\Korvane";

// A folder given directly has no installation record.
class NoRegistry : public Registry {
 public:
  std::optional<RegistryValue> machineValue(std::string_view, std::string_view) const override {
    return std::nullopt;
  }
};

// The rule data set asks for "\GDATA\<name>"; a folder given directly holds the files itself.
class FolderFileAccess : public FileAccess {
 public:
  explicit FolderFileAccess(fs::path folder)
      : folder_(std::move(folder)), files_(hostFileAccess(folder_)) {}

  // An absolute host path, which the path mapper takes as it stands (matching letter case).
  std::string hostText(const std::string& path) const {
    return (folder_ / path.substr(path.find_last_of('\\') + 1)).string();
  }

  Handle open(const std::string& path) override { return files_->open(hostText(path)); }
  void read(Handle h, std::span<std::uint8_t> buffer) override { files_->read(h, buffer); }
  void write(Handle h, std::span<const std::uint8_t> buffer) override { files_->write(h, buffer); }
  void close(Handle h) override { files_->close(h); }
  void beginBatch() override { files_->beginBatch(); }
  void endBatch() noexcept override { files_->endBatch(); }

 private:
  fs::path folder_;
  std::unique_ptr<FileAccess> files_;
};

std::string problemOf(const IoError& e, const fs::path& host, std::size_t imageSize) {
  if (e.code() == 2) return "missing";
  if (e.code() == 100) {
    std::error_code ec;
    const auto size = fs::file_size(host, ec);
    return "too short: " + (ec ? std::string("?") : std::to_string(size)) + " of " +
           std::to_string(imageSize) + " bytes";
  }
  return e.what();
}

}  // namespace

Source::Source(Origin origin) : origin_(std::move(origin)) {
  // The path mapper reads a path without a drive letter from the root, as Windows would. On
  // Windows the system itself has no path.
  if (!origin_.path.empty()) origin_.path = fs::absolute(origin_.path);
  if (origin_.kind == Origin::Kind::Prefix) {
    auto system = systemAccess(origin_.path);
    registry_ = std::move(system.registry);
    files_ = std::move(system.files);
  } else {
    registry_ = std::make_unique<NoRegistry>();
    files_ = std::make_unique<FolderFileAccess>(origin_.path);
  }
  data_ = std::make_unique<RuleDataSet>(*registry_, *files_);
}

Source::~Source() = default;

std::optional<Location> Source::locate() const {
  const auto value = registry_->machineValue(RuleDataSet::kInstallKey, RuleDataSet::kInstallValue);
  if (!value) return std::nullopt;
  // Throws for a value that is no text, as the editor does.
  Location where{.registryKey = std::string(RuleDataSet::kInstallKey),
                 .installFolder = value->text,
                 .dataFolder = data_->LocateDataFolder()};
  const auto redirected = registry_->machineValue(kRedirectedKey, RuleDataSet::kInstallValue);
  if (redirected && redirected->text == value->text) where.registryKey = kRedirectedKey;
  where.registryKey = "HKEY_LOCAL_MACHINE" + where.registryKey;
  return where;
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
    throw InputError("no installation record" + record + ": no value " +
                     std::string(RuleDataSet::kInstallValue) + " under " +
                     (throughPrefix ? "" : "HKEY_LOCAL_MACHINE") +
                     std::string(RuleDataSet::kInstallKey));
  }
  return hostPathOf(origin_.path, where->dataFolder);
}

fs::path Source::hostPath(const std::string& path) const {
  if (origin_.kind == Origin::Kind::Folder) {
    return hostPathOf(origin_.path, static_cast<const FolderFileAccess&>(*files_).hostText(path));
  }
  return hostPathOf(origin_.path, path);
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
    data_->LoadAll();
    return problems;
  } catch (const IoError&) {
    // All opens come before all reads: look at each file on its own to name every one at fault.
  }
  for (const auto& desc : kCatalogue) {
    auto& file = data_->file(desc.id);
    try {
      data_->ReloadFile(desc.id);
    } catch (const IoError& e) {
      problems.push_back({desc.id, problemOf(e, hostPath(file.path()), desc.imageSize())});
    }
  }
  return problems;
}

void Source::save() {
  try {
    data_->SaveAll();
  } catch (const IoError& e) {
    throw Error("writing the rule files in " + hostFolder().string() + ": " + e.what());
  }
}

}  // namespace kvn::cli
