// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "base/errors.h"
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
  dir_.makeDir(
      "prefix/drive_c/Spiele/\xc3\x9c"
      "ber Spiel");  // "Über Spiel"
  const HostPathMapper mapper(prefix());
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
      // Case beyond ASCII, as Wine folds it.
      {"C:\\SPIELE\\\xc3\xbc"
       "ber spiel",
       driveC() / "Spiele" /
           "\xc3\x9c"
           "ber Spiel"},
      {"D:\\DATA\\File.TXT", dir_.path() / "elsewhere" / "Data" / "file.txt"},
      {"Q:\\x.dat", prefix() / "dosdevices" / "q:" / "x.dat"},
      // Without a drive: on C:, as for a program started from there.
      {"\\GDATA\\x.dat", driveC() / "GDATA" / "x.dat"},
      {"games\\KORVANE", game},
      {dir_.path().string() + "/games", driveC() / dir_.path().relative_path() / "games"},
      // The namespaces that lead to a drive all the same.
      {"\\\\?\\C:\\Games\\Korvane", game},
      {"\\\\.\\c:\\games", driveC() / "Games"},
      {"//?/D:/Data", dir_.path() / "elsewhere" / "Data"},
      // A NUL ends the text, as in any Windows path.
      {std::string("C:\\Games\\Korvane\0\\gdata", 23), game},
      {std::string("C:\\Games\0Korvane", 16), driveC() / "Games"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapper.toHost(c.text).string(), c.expected.string()) << c.text;
    // The path to open keeps the drive link but leads to the same place.
    EXPECT_EQ(fs::weakly_canonical(mapper.toOpenPath(c.text)).string(), c.expected.string())
        << c.text;
  }
}

// Network and device paths reach nothing on the host: "\\tmp\\x" once wrote into /tmp/x.
TEST_F(HostPathTest, RefusesNetworkAndDevicePaths) {
  const HostPathMapper mapper(prefix());
  std::string unc = dir_.path().string();
  std::replace(unc.begin(), unc.end(), '/', '\\');
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"\\" + unc + "\\elsewhere\\Data", 53},
      {"\\\\server\\share\\GDATA\\", 53},
      {"//server/share/GDATA/", 53},
      {"\\\\?\\UNC\\server\\share\\GDATA\\", 53},
      {"\\\\.\\COM1\\GDATA\\", 3},
      {"\\\\?\\Volume{0}\\GDATA\\", 3},
      {"\\\\.\\", 3},
  };
  for (const auto& c : cases) {
    for (const bool forOpening : {false, true}) {
      try {
        forOpening ? mapper.toOpenPath(c.text) : mapper.toHost(c.text);
        ADD_FAILURE() << c.text << " was mapped";
      } catch (const IoError& e) {
        EXPECT_EQ(e.code(), c.code) << c.text;
      }
    }
  }
}

TEST(EqualIgnoringCase, FoldsEachCharacterAsWine) {
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } cases[] = {
      {"GDATA", "gdata", true},
      {"\xc3\x9c"
       "ber",
       "\xc3\xbc"
       "BER",
       true},  // Über, üBER
      {"\xce\xa3\xce\xb9\xce\xb3\xce\xbc\xce\xb1", "\xcf\x83\xce\xb9\xce\xb3\xce\xbc\xce\xb1",
       true},  // Σιγμα, σιγμα
      {"stra\xc3\x9f"
       "e",
       "STRASSE", false},  // no expansions: ß is not ss
      {"\xc3\x9c"
       "ber",
       "Uber", false},
      {"a\xff", "A\xff", true},  // no UTF-8: bytes as they are
      {"a\xff", "a\xfe", false},
      {"ab", "a", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace kvn
