#include "data/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A prefix whose C: is the usual relative link to drive_c and whose D: leads somewhere else
// entirely, so that a mapper that assumes drive_c shows.
class HostPathTest : public ::testing::Test {
 protected:
  HostPathTest() {
    dir_.write("prefix/drive_c/Games/Korvane/gdata/capshpsd.dat", "x");
    // Several spellings, so that a pick in directory order rarely happens to be the sorted first.
    for (const char* name : {"Map", "MAP", "map", "mAP", "MaP", "maP"}) {
      dir_.write(fs::path("prefix/drive_c/Games/Korvane/gdata/Mixed") / name / "a.dat", "x");
    }
    dir_.write("elsewhere/Data/file.txt", "x");
    dir_.makeDir("prefix/dosdevices");
    fs::create_directory_symlink("../drive_c", prefix() / "dosdevices" / "c:");
    fs::create_directory_symlink(dir_.path() / "elsewhere", prefix() / "dosdevices" / "d:");
  }
  fs::path prefix() const { return dir_.path() / "prefix"; }
  fs::path driveC() const { return prefix() / "drive_c"; }

  TempDir dir_;
};

TEST_F(HostPathTest, MapsProgramTexts) {
  const HostPathMapper mapper(prefix());
  // Texts that name a place below the temporary folder without a drive letter, in wrong case.
  std::string rootless = dir_.path().string();
  std::replace(rootless.begin(), rootless.end(), '/', '\\');
  std::string upperRootless = rootless;
  std::transform(upperRootless.begin(), upperRootless.end(), upperRootless.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

  const fs::path game = driveC() / "Games" / "Korvane";
  const struct {
    std::string text;
    fs::path expected;
  } cases[] = {
      {"C:\\Games\\Korvane\\GDATA\\capshpsd.dat", game / "gdata" / "capshpsd.dat"},
      {"c:\\GAMES\\korvane\\gdata\\CAPSHPSD.DAT", game / "gdata" / "capshpsd.dat"},
      {"C:\\Games\\Korvane\\\\GDATA\\\\capshpsd.dat", game / "gdata" / "capshpsd.dat"},
      {"C:/Games/Korvane/GDATA/capshpsd.dat", game / "gdata" / "capshpsd.dat"},
      {"C:\\Games\\.\\Korvane\\Old\\..\\GDATA\\capshpsd.dat", game / "gdata" / "capshpsd.dat"},
      {"C:\\..\\..\\Games", driveC() / "Games"},
      {"C:", driveC()},
      {"C:\\Games\\Korvane\\GDATA\\missing.dat", game / "gdata" / "missing.dat"},
      {"C:\\NoSuch\\GDATA\\x.dat", driveC() / "NoSuch" / "GDATA" / "x.dat"},
      // Exact spelling first; otherwise the first match in sorted order.
      {"C:\\Games\\Korvane\\GDATA\\Mixed\\Map\\a.dat", game / "gdata" / "Mixed" / "Map" / "a.dat"},
      {"C:\\Games\\Korvane\\GDATA\\Mixed\\mAp\\a.dat", game / "gdata" / "Mixed" / "MAP" / "a.dat"},
      {"D:\\DATA\\File.TXT", dir_.path() / "elsewhere" / "Data" / "file.txt"},
      {"Q:\\x.dat", prefix() / "dosdevices" / "q:" / "x.dat"},
      {"\\kvn-no-such-folder\\GDATA\\x.dat", "/kvn-no-such-folder/GDATA/x.dat"},
      {upperRootless + "\\PREFIX\\Drive_C\\games", driveC() / "Games"},
      {rootless + "\\prefix\\..\\elsewhere\\data", dir_.path() / "elsewhere" / "Data"},
      {dir_.path().string() + "/PREFIX/drive_c//GAMES\\korvane", game},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapper.toHost(c.text).string(), c.expected.string()) << c.text;
    // The path to open keeps the drive link but leads to the same place.
    EXPECT_EQ(fs::weakly_canonical(mapper.toOpenPath(c.text)).string(), c.expected.string())
        << c.text;
  }
}

}  // namespace
}  // namespace kvn
