// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// korvane-rules run in-process on a generated installation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "demo_prefix.h"
#include "platform/platform.h"
#include "rules/catalogue.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace kvn::test {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result runRules(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), "korvane-rules");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::run(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

// Every file of a folder by name, with its bytes.
inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
  }
  return files;
}

// Whether two folders hold the same files with the same bytes; else which file differs and where,
// rather than the bytes of every file.
inline testing::AssertionResult sameFiles(const std::map<std::string, std::string>& a,
                                          const std::map<std::string, std::string>& b) {
  if (a == b) return testing::AssertionSuccess();
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end()) return testing::AssertionFailure() << name << " only in the first";
    if (bytes == other->second) continue;
    std::size_t at = 0;
    while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
    return testing::AssertionFailure() << name << " differs from byte " << at;
  }
  return testing::AssertionFailure() << "a file only in the second";
}

// One word of one entry of a rule file.
struct Word {
  const char* file;
  int entry, word;
  std::uint32_t value;
};

class RulesTest : public testing::Test {
 protected:
  // A demo installation (seed 1) with some known values: the first capital ship's Rebel word 2
  // (which a store turns into 1), Imperial 0 and Cost 100; the first fighter's flags 1 and 0
  // and its blasters 10, in word 36 and in its copy, word 21; the first character's Rebel flag
  // and the last one's Sensei flag clear; no gravity well in the eleventh capital ship.
  void SetUp() override {
    // Saves keep backups in the user's data folder: here one of the test's own.
    setUserDataFolder(dataHome());
    // Windows has no Wine prefixes: there the rule files lie in a folder alone.
    // With the odd values of the game's files: flags that a store writes in their normal form.
    const demo::DemoOptions options{.oddValues = true};
    data_ = kWinePrefixes ? demo::writeDemoPrefix(prefix(), options)
                          : demo::writeDemoRuleFiles(dir_.path() / "data", options);
    struct Patch {
      const char* file;
      int entry, word;
      std::uint32_t value;
    };
    const Patch patches[] = {
        {"capshpsd.dat", 1, 6, 2},   {"capshpsd.dat", 1, 7, 0},   {"capshpsd.dat", 1, 8, 100},
        {"fightsd.dat", 1, 6, 1},    {"fightsd.dat", 1, 7, 0},    {"fightsd.dat", 1, 21, 10},
        {"fightsd.dat", 1, 36, 10},  {"mjcharsd.dat", 1, 6, 0},   {"mncharsd.dat", 54, 36, 0},
        {"capshpsd.dat", 11, 41, 0}, {"capshpsd.dat", 11, 42, 0},
    };
    for (const auto& p : patches) patchWord(p.file, p.entry, p.word, p.value);
  }

  std::filesystem::path prefix() const { return dir_.path() / "prefix"; }
  std::filesystem::path dataHome() const { return dir_.path() / "data-home"; }
  const std::filesystem::path& data() const { return data_; }
  std::string dataArg() const { return "--data=" + data_.string(); }

  void patchWord(const std::string& file, int entry, int word, std::uint32_t value) const {
    const auto& shape = shapeOf(file);
    std::fstream f(data_ / file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(kHeaderSize + (entry - 1) * shape.entrySize() + 4 * word));
    for (int b = 0; b < 4; ++b) f.put(static_cast<char>(value >> (8 * b)));
    ASSERT_TRUE(f.flush()) << file;
  }

  // The bytes of a folder with these words written over them.
  static std::map<std::string, std::string> with(std::map<std::string, std::string> bytes,
                                                 const std::vector<Word>& words) {
    for (const auto& w : words) {
      const auto& desc = shapeOf(w.file);
      const std::size_t at = kHeaderSize + (w.entry - 1) * desc.entrySize() + 4 * w.word;
      for (int b = 0; b < 4; ++b) bytes.at(w.file).at(at + b) = static_cast<char>(w.value >> 8 * b);
    }
    return bytes;
  }

  std::uint32_t wordOf(const std::string& file, int entry, int word) const {
    const auto& shape = shapeOf(file);
    const std::string bytes = folderBytes(data_).at(file);
    const std::size_t at = kHeaderSize + (entry - 1) * shape.entrySize() + 4 * word;
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(bytes.at(at + b));
    return v;
  }

  static const RuleFileShape& shapeOf(const std::string& file) {
    for (const auto& shape : kCatalogue) {
      if (shape.name == file) return shape;
    }
    throw std::invalid_argument(file);
  }

  TempDir dir_;
  std::filesystem::path data_;
};

}  // namespace kvn::test
