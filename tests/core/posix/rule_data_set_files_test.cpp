// SPDX-License-Identifier: GPL-3.0-or-later
// The rule data set over the host's files: a generated prefix, its registry and the file layer.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/errors.h"
#include "demo_prefix.h"
#include "platform/posix/posix_file_access.h"
#include "platform/posix/wine_registry.h"
#include "store/rule_data_set.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

std::ptrdiff_t openDescriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

class RuleDataSetFiles : public ::testing::Test {
 protected:
  fs::path makePrefix() { return demo::writeDemoPrefix(dir_.path(), {}); }

  test::TempDir dir_;
  fs::path gdata_ = makePrefix();
  WineRegistry registry_{dir_.path()};
  PosixFileAccess files_{HostPathMapper(dir_.path())};
  RuleDataSet data_{registry_, files_};
};

// A descriptor left open, of a file or of the folder, would keep the game's drive busy.
TEST_F(RuleDataSetFiles, StepsFailingPartWayLeaveNothingOpen) {
  const fs::path fifth = gdata_ / kCatalogue[4].name;
  const struct {
    const char* label;
    std::function<void()> breakFifth;
    void (RuleDataSet::*step)();
    int code;
  } cases[] = {
      {"missing at load", [&] { fs::remove(fifth); }, &RuleDataSet::LoadAll, 2},
      {"short at load", [&] { fs::resize_file(fifth, 10); }, &RuleDataSet::LoadAll, 100},
      {"read-only at save", [&] { fs::permissions(fifth, fs::perms(0444)); }, &RuleDataSet::SaveAll,
       5},
  };
  const std::ptrdiff_t before = openDescriptors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    makePrefix();
    data_.LoadAll();
    c.breakFifth();
    try {
      (data_.*c.step)();
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_EQ(openDescriptors(), before);
  }
}

// Nothing learned about the folder in one load may serve the next: here a folder under the exact
// name takes the place of the one matched ignoring case, with a file renamed in it.
TEST_F(RuleDataSetFiles, EachLoadLooksAtTheFolderAgain) {
  data_.LoadAll();
  const fs::path install = gdata_.parent_path();
  fs::rename(gdata_, install / "old");
  fs::copy(install / "old", install / "GDATA");
  const std::string name(kCatalogue[0].name);
  std::string upper = name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  fs::rename(install / "GDATA" / name, install / "GDATA" / upper);
  std::fstream(install / "GDATA" / upper, std::ios::in | std::ios::out | std::ios::binary) << 'Z';

  data_.LoadAll();
  EXPECT_EQ(data_.file(kCatalogue[0].id).image()[0], 'Z');
  data_.file(kCatalogue[0].id).image()[1] = 'Y';
  data_.SaveAll();
  std::ifstream saved(install / "GDATA" / upper, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}).substr(0, 2), "ZY");
}

// The folder's mapping is kept from one operation to the next; it must not outlive the folder's
// name, nor hide a folder that now bears the exact name asked for.
TEST_F(RuleDataSetFiles, EachOperationFindsTheFolderWineWouldFind) {
  const fs::path install = gdata_.parent_path();
  const struct {
    const char* label;
    void (*change)(const fs::path& from, const fs::path& to);
    const char* now;
  } cases[] = {
      {"copied under the exact name",
       [](const fs::path& from, const fs::path& to) { fs::copy(from, to); }, "GDATA"},
      {"renamed", [](const fs::path& from, const fs::path& to) { fs::rename(from, to); }, "GData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(install);
    makePrefix();
    data_.LoadAll();
    const fs::path now = install / c.now;
    c.change(gdata_, now);
    std::fstream(now / kCatalogue[0].name, std::ios::in | std::ios::out | std::ios::binary) << 'Z';
    for (int round = 0; round < 2; ++round) {
      data_.LoadAll();
      EXPECT_EQ(data_.file(kCatalogue[0].id).image()[0], 'Z');
      data_.SaveAll();
    }
  }
}

}  // namespace
}  // namespace kvn
