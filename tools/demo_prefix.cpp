// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_prefix.h"

#include <cctype>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

#include "rules/entry_layout.h"
#include "rules/units.h"
#include "wine_size_registry.h"

namespace kvn::demo {

namespace {

namespace fs = std::filesystem;

// Our own PRNG mapping: the standard distributions differ between libraries, and the bytes must
// not. mt19937 and seed_seq are specified exactly.
class Dice {
 public:
  Dice(unsigned seed, RuleFileId id) {
    std::seed_seq seq{seed, static_cast<unsigned>(id)};
    gen_.seed(seq);
  }
  std::uint32_t word() { return static_cast<std::uint32_t>(gen_()); }
  std::uint32_t between(std::uint32_t low, std::uint32_t high) {
    return low + word() % (high - low + 1);
  }
  bool chance(std::uint32_t percent) { return word() % 100 < percent; }

 private:
  std::mt19937 gen_;
};

EntryLayout layoutOf(RuleFileId id) {
  for (UnitId unit : allUnits()) {
    for (const auto& part : unitOf(unit).parts) {
      if (part.file == id) return part.layout;
    }
  }
  throw std::logic_error("rule file belongs to no unit");
}

std::uint32_t numberFor(const FieldRow& row, Dice& dice, bool oddValues) {
  if (row.name == "Cost" || row.name == "Maintenance") return dice.between(1, 500);
  // 1 to 100 lies within every field's range in every window; larger numbers exceed some.
  if (!oddValues) return dice.between(1, 100);
  return dice.chance(10) ? dice.between(101, 32000) : dice.between(0, 100);
}

// The game's files hold other set values than the flag's own, which the editor must read as set
// and leave alone until the entry is stored.
std::uint32_t flagFor(const FieldRow& row, Dice& dice, bool oddValues) {
  if (!oddValues) return dice.between(0, 1) != 0 ? row.on : 0;
  if (dice.chance(8)) return dice.chance(50) ? 2 : 4294967295u;
  return dice.between(0, 1);
}

std::vector<std::uint32_t> entryWords(const RuleFileShape& shape, EntryLayout layout, Dice& dice,
                                      bool oddValues) {
  // Words that no field names keep arbitrary values: the editor has to carry them unchanged.
  std::vector<std::uint32_t> words(shape.wordsPerEntry);
  for (auto& w : words) w = dice.word();
  for (const auto& row : layout) {
    switch (row.kind) {
      case FieldKind::Number:
        words[row.word] = numberFor(row, dice, oddValues);
        break;
      case FieldKind::Mirrored:
        words[row.word] = words[row.word2] = numberFor(row, dice, oddValues);
        break;
      case FieldKind::Flag:
        words[row.word] = flagFor(row, dice, oddValues);
        break;
      case FieldKind::FlagPair: {
        const bool set = dice.chance(40);
        words[row.word] = set ? row.on : 0;
        words[row.word2] = set ? row.on2 : 0;
        break;
      }
      case FieldKind::NoWord:
        break;
    }
  }
  return words;
}

void appendWord(std::vector<std::uint8_t>& bytes, std::uint32_t w) {
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string section(std::string_view key) {
  return "[" + escaped(key) + "] 1700000000\n#time=1da1747c66d0000\n";
}

std::string stringValue(std::string_view name, std::string_view text) {
  return "\"" + escaped(name) + "\"=\"" + escaped(text) + "\"\n";
}

// Besides the installation record, a key that every prefix has, so that a reader has to find the
// right one.
std::string registryText(const DemoOptions& options) {
  const std::string arch = options.win64 ? "win64" : "win32";
  const std::string key =
      options.win64 ? "Software\\Wow6432Node\\Brelmont\\Korvane" : "Software\\Brelmont\\Korvane";
  const std::string record = section(key) + stringValue("DataLocation", options.installFolder) +
                             "\"Version\"=dword:00000001\n";
  if (options.wineSizeRegistry) return wineSizeRegistry(record, options.win64);
  return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=" + arch + "\n\n" +
         section("Software\\Microsoft\\Windows\\CurrentVersion") +
         stringValue("CommonFilesDir", "C:\\Program Files\\Common Files") +
         stringValue("ProgramFilesDir", "C:\\Program Files") + "\n" + record;
}

std::string upper(std::string_view name) {
  std::string out(name);
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void writeFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Links dosdevices/<letter>: to ../drive_<letter> as winecfg does for C:, and returns the install
// folder's host path below that drive.
fs::path installFolderOnHost(const fs::path& prefix, std::string_view folder) {
  if (folder.size() < 2 || folder[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(folder[0]))) {
    throw std::invalid_argument("install folder needs a drive letter: " + std::string(folder));
  }
  const std::string drive(1,
                          static_cast<char>(std::tolower(static_cast<unsigned char>(folder[0]))));
  const fs::path link = prefix / "dosdevices" / (drive + ":");
  fs::create_directories(link.parent_path());
  if (fs::is_symlink(fs::symlink_status(link))) fs::remove(link);
  fs::create_directory_symlink("../drive_" + drive, link);

  fs::path host = prefix / ("drive_" + drive);
  std::string_view rest = folder.substr(2);
  while (!rest.empty()) {
    const auto cut = rest.find_first_of("\\/");
    const auto part = rest.substr(0, cut);
    if (!part.empty()) host /= part;
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  return host;
}

}  // namespace

std::vector<std::uint8_t> demoFileBytes(RuleFileId id, const DemoOptions& options) {
  const auto& shape = shapeOf(id);
  const auto index = static_cast<std::uint8_t>(id);
  Dice dice(options.seed, id);

  std::vector<std::uint8_t> bytes{'K', 'V', 'N', 'D', 'E', 'M', 'O', 0, 1, 0, index, 0};
  appendWord(bytes, options.seed);
  const auto layout = layoutOf(id);
  for (int n = 0; n < shape.entries; ++n) {
    for (auto w : entryWords(shape, layout, dice, options.oddValues)) appendWord(bytes, w);
  }
  // Every other file carries bytes past its image, which a save must leave in place.
  if (index % 2 == 0) {
    for (int i = 0; i < 3 + index; ++i) bytes.push_back(static_cast<std::uint8_t>(dice.word()));
  }
  return bytes;
}

fs::path writeDemoRuleFiles(const fs::path& folder, const DemoOptions& options) {
  fs::create_directories(folder);
  for (const auto& shape : kCatalogue) {
    const auto bytes = demoFileBytes(shape.id, options);
    writeFile(folder / (options.upperCaseNames ? upper(shape.name) : std::string(shape.name)),
              {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }
  return folder;
}

fs::path writeDemoPrefix(const fs::path& prefix, const DemoOptions& options) {
  fs::create_directories(prefix);
  writeFile(prefix / "system.reg", registryText(options));
  return writeDemoRuleFiles(installFolderOnHost(prefix, options.installFolder) /
                                (options.upperCaseNames ? "GDATA" : "gdata"),
                            options);
}

}  // namespace kvn::demo
