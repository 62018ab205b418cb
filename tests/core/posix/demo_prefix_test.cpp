// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/ascii_case.h"
#include "demo_prefix.h"
#include "memory_data.h"
#include "platform/posix/host_path.h"
#include "platform/posix/posix_file_access.h"
#include "platform/posix/wine_registry.h"
#include "rules/units.h"
#include "store/rule_data_set.h"
#include "temp_dir.h"

namespace {

using kvn::demo::DemoOptions;

struct PrefixCase {
  std::string name;
  DemoOptions options;
  std::string keyLine;
  std::string valueLine;
};

const PrefixCase kPrefixCases[] = {
    {"Win32",
     {},
     R"([Software\\Brelmont\\Korvane] 1700000000)",
     R"("DataLocation"="C:\\Games\\Korvane")"},
    {"Win64UpperCase",
     {.win64 = true, .upperCaseNames = true},
     R"([Software\\Wow6432Node\\Brelmont\\Korvane] 1700000000)",
     R"("DataLocation"="C:\\Games\\Korvane")"},
    {"OtherDriveQuotedFolder",
     {.installFolder = "D:\\Spiele\\Korvane \"Gold\"", .seed = 7},
     R"([Software\\Brelmont\\Korvane] 1700000000)",
     R"("DataLocation"="D:\\Spiele\\Korvane \"Gold\"")"},
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class DemoPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(DemoPrefix, RegistryNamesTheInstallFolder) {
  kvn::test::TempDir dir;
  kvn::demo::writeDemoPrefix(dir.path(), GetParam().options);

  const auto reg = lines(dir.path() / "system.reg");
  ASSERT_FALSE(reg.empty());
  EXPECT_EQ(reg.front(), "WINE REGISTRY Version 2");
  const auto has = [&](const std::string& line) {
    return std::find(reg.begin(), reg.end(), line) != reg.end();
  };
  EXPECT_TRUE(has(GetParam().options.win64 ? "#arch=win64" : "#arch=win32"));
  EXPECT_TRUE(has(GetParam().keyLine));
  EXPECT_TRUE(has(GetParam().valueLine));
}

// The editor's own load and save path over the generated prefix: every file is found through the
// registry and the drive link, read as generated, and a save changes no byte, header and bytes
// past the image included.
TEST_P(DemoPrefix, LoadsAndSavesEveryFileUnchanged) {
  const auto& options = GetParam().options;
  kvn::test::TempDir dir;
  const auto data = kvn::demo::writeDemoPrefix(dir.path(), options);

  kvn::WineRegistry registry(dir.path());
  kvn::PosixFileAccess files{kvn::HostPathMapper(dir.path())};
  kvn::RuleDataSet set(registry, files);
  set.LoadAll();

  int withTail = 0;
  for (const auto& shape : kvn::kCatalogue) {
    SCOPED_TRACE(std::string(shape.name));
    const auto expected = kvn::demo::demoFileBytes(shape.id, options);
    ASSERT_GE(expected.size(), shape.imageSize());
    if (expected.size() > shape.imageSize()) ++withTail;
    const auto image = set.file(shape.id).image();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin()));
  }
  EXPECT_GT(withTail, 0);
  EXPECT_LT(withTail, static_cast<int>(kvn::kRuleFileCount));

  set.SaveAll();
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    const auto name = entry.path().filename().string();
    const auto shape = std::find_if(kvn::kCatalogue.begin(), kvn::kCatalogue.end(), [&](auto& s) {
      return kvn::equalIgnoringAsciiCase(s.name, name);
    });
    ASSERT_NE(shape, kvn::kCatalogue.end()) << name;
    EXPECT_EQ(fileBytes(entry.path()), kvn::demo::demoFileBytes(shape->id, options)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoPrefix, testing::ValuesIn(kPrefixCases),
                         [](const auto& info) { return info.param.name; });

struct ValuesCase {
  std::string name;
  bool oddValues;
};

void PrintTo(const ValuesCase& c, std::ostream* os) {
  *os << c.name;
}

class DemoValues : public testing::TestWithParam<ValuesCase> {};

// Editor tests count on values the editor shows as they are: costs in range, the gravity well
// pair and the fighters' blaster copy consistent, and both states of every kind of flag present.
// The demo a newcomer sees holds only flag words of 0 or the set value and numbers within every
// field's range (1 to 100 is within all of them); the odd values that the game's files may hold
// come only when asked for.
TEST_P(DemoValues, EntriesHoldValuesTheEditorShowsAsTheyAre) {
  const bool odd = GetParam().oddValues;
  kvn::test::MemoryData mem;
  for (const auto& shape : kvn::kCatalogue) {
    const auto bytes = kvn::demo::demoFileBytes(shape.id, {.oddValues = odd});
    auto image = mem.data.file(shape.id).image();
    std::copy_n(bytes.begin(), image.size(), image.begin());
  }

  int oddFlags = 0;
  int outsideCommonRange = 0;
  int wellsFitted = 0;
  int wellsEmpty = 0;
  for (auto unitId : kvn::allUnits()) {
    for (const auto& part : kvn::unitOf(unitId).parts) {
      const auto& file = mem.data.file(part.file);
      std::vector<std::uint32_t> words(file.shape().wordsPerEntry);
      for (int n = 1; n <= file.shape().entries; ++n) {
        file.readEntry(n, words);
        for (const auto& row : part.layout) {
          SCOPED_TRACE(std::string(file.shape().name) + " " + std::string(row.name));
          const bool number =
              row.kind == kvn::FieldKind::Number || row.kind == kvn::FieldKind::Mirrored;
          if (row.name == "Cost" || row.name == "Maintenance") {
            EXPECT_GE(words[row.word], 1u);
            EXPECT_LE(words[row.word], 500u);
          } else if (number) {
            if (row.kind == kvn::FieldKind::Mirrored) {
              EXPECT_EQ(words[row.word], words[row.word2]);
            }
            if (words[row.word] > 100 || words[row.word] == 0) ++outsideCommonRange;
          } else if (row.kind == kvn::FieldKind::FlagPair) {
            const bool fitted = words[row.word] == row.on && words[row.word2] == row.on2;
            EXPECT_TRUE(fitted || (words[row.word] == 0 && words[row.word2] == 0));
            ++(fitted ? wellsFitted : wellsEmpty);
          } else if (row.kind == kvn::FieldKind::Flag && words[row.word] != 0 &&
                     words[row.word] != row.on) {
            ++oddFlags;
          }
        }
      }
    }
  }
  EXPECT_EQ(oddFlags > 0, odd) << oddFlags;
  EXPECT_EQ(outsideCommonRange > 0, odd) << outsideCommonRange;
  EXPECT_GT(wellsFitted, 0);
  EXPECT_GT(wellsEmpty, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoValues,
                         testing::Values(ValuesCase{"Newcomer", false}, ValuesCase{"Odd", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
