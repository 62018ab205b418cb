// SPDX-License-Identifier: GPL-3.0-or-later
// Backups whose folder holds what another program, a crash or a careless hand left there: every
// case must leave saves working or refused with a message naming the culprit, never hang, crash,
// read a huge file or lose the original.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/errors.h"
#include "store/backup.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

const std::string kDataFolder = "/games/one/GDATA";

// Each file filled with `value`, so that a backup's contents tell which save it was.
FileImages imagesOf(std::uint8_t value) {
  FileImages images;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    images[i].assign(kCatalogue[i].imageSize(), value);
  }
  return images;
}

// Its text file as a version without the original's mark and the digests wrote it.
void makeOlder(const fs::path& backup) {
  std::ifstream in(backup / Backups::kInfoFile, std::ios::binary);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line != "original: yes" && !line.starts_with("sha256 ")) kept += line + "\n";
  }
  in.close();
  std::ofstream(backup / Backups::kInfoFile, std::ios::binary | std::ios::trunc) << kept;
}

void replaceInInfo(const fs::path& backup, const std::string& from, const std::string& to) {
  std::stringstream text;
  text << std::ifstream(backup / Backups::kInfoFile, std::ios::binary).rdbuf();
  std::string s = text.str();
  const auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  std::ofstream(backup / Backups::kInfoFile, std::ios::binary | std::ios::trunc) << s;
}

void flipByte(const fs::path& file, std::streamoff at) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(at);
  const char c = static_cast<char>(f.get() ^ 0x01);
  f.seekp(at);
  f.put(c);
}

TEST(BackupFolder, WhatLiesInTheFolderNeverBreaksSavesNorCostsTheOriginal) {
  const struct {
    const char* label;
    // Given the data folder's folder of backups, holding 0001 (the original) and 0002.
    std::function<void(const fs::path&)> breakIt;
    // What reading the original must say, naming `file` (below the folder of backups); none:
    // it gives back the bytes it was taken with.
    const char* readRefusal;
    const char* file;
    // What the next save must say; none: it takes a backup numbered `nextId`.
    const char* saveRefusal;
    const char* nextId;
  } cases[] = {
      {"an empty folder 999999999",
       [](const fs::path& g) { fs::create_directory(g / "999999999"); }, nullptr, "", nullptr, "3"},
      {"a finished backup numbered 999999999",
       [](const fs::path& g) { fs::copy(g / "0002", g / "999999999"); }, nullptr, "",
       "no backup number is left", nullptr},
      {"ten digits", [](const fs::path& g) { fs::copy(g / "0002", g / "1000000000"); }, nullptr, "",
       nullptr, "3"},
      {"0000, a copy of a later backup",
       [](const fs::path& g) { fs::copy(g / "0002", g / "0000"); }, nullptr, "", nullptr, "3"},
      {"0000, a copy marked original",
       [](const fs::path& g) {
         fs::copy(g / "0002", g / "0000");
         replaceInInfo(g / "0000", "time: ", "original: yes\ntime: ");
       },
       nullptr, "", nullptr, "3"},
      {"0000 beside backups older than the mark",
       [](const fs::path& g) {
         makeOlder(g / "0001");
         makeOlder(g / "0002");
         fs::copy(g / "0002", g / "0000");
       },
       nullptr, "", nullptr, "3"},
      {"1 beside 0001", [](const fs::path& g) { fs::copy(g / "0002", g / "1"); }, nullptr, "",
       nullptr, "3"},
      {"an unfinished backup in the next number's place",
       [](const fs::path& g) { fs::create_directory(g / "0003"); }, nullptr, "", nullptr, "4"},
      {"a plain file in the next number's place",
       [](const fs::path& g) { std::ofstream(g / "0003") << "x"; }, nullptr, "", nullptr, "4"},
      {"a folder in place of a rule file",
       [](const fs::path& g) {
         fs::remove(g / "0001/troopsd.dat");
         fs::create_directory(g / "0001/troopsd.dat");
       },
       "is a folder, not a regular file", "0001/troopsd.dat", nullptr, "3"},
      {"a huge rule file",
       [](const fs::path& g) { fs::resize_file(g / "0001/capshpsd.dat", 1ull << 30); },
       "has 1073741824 bytes, more than the 6016", "0001/capshpsd.dat", nullptr, "3"},
      {"a rule file cut short",
       [](const fs::path& g) { fs::resize_file(g / "0001/profacsd.dat", 20); }, "has 20 of 128",
       "0001/profacsd.dat", nullptr, "3"},
      {"a huge text file of the original",
       [](const fs::path& g) { fs::resize_file(g / "0001/backup.txt", 1ull << 30); },
       "has 1073741824 bytes, more than the 65536", "0001/backup.txt", nullptr, "3"},
      {"a folder in place of the original's text file",
       [](const fs::path& g) {
         fs::remove(g / "0001/backup.txt");
         fs::create_directory(g / "0001/backup.txt");
       },
       "is a folder", "0001/backup.txt", nullptr, "3"},
      {"a huge text file of a later backup",
       [](const fs::path& g) { fs::resize_file(g / "0002/backup.txt", 1ull << 30); }, nullptr, "",
       nullptr, "3"},
      {"a changed byte", [](const fs::path& g) { flipByte(g / "0001/fightsd.dat", 100); },
       "changed after it was kept", "0001/fightsd.dat", nullptr, "3"},
      {"one digest missing",
       [](const fs::path& g) { replaceInInfo(g / "0001", "sha256 mncharsd.dat: ", "sha256 x: "); },
       "holds no digest of", "0001/mncharsd.dat", nullptr, "3"},
      {"a digest that is no digest",
       [](const fs::path& g) {
         replaceInInfo(g / "0001", "sha256 deffacsd.dat: ", "sha256 deffacsd.dat: z");
       },
       "holds no digest of", "0001/deffacsd.dat", nullptr, "3"},
      {"backups older than the digests and the mark",
       [](const fs::path& g) {
         makeOlder(g / "0001");
         makeOlder(g / "0002");
       },
       nullptr, "", nullptr, "3"},
      {"a line feed and escapes in the text file",
       [](const fs::path& g) {
         replaceInInfo(g / "0001", "time: ", "time: \x1b]0;title\x07\r\noriginal: no\n");
       },
       nullptr, "", nullptr, "3"},
#ifndef _WIN32
      {"a FIFO in place of a rule file",
       [](const fs::path& g) {
         fs::remove(g / "0001/specfcsd.dat");
         ASSERT_EQ(::mkfifo((g / "0001/specfcsd.dat").c_str(), 0644), 0);
       },
       "is a FIFO, not a regular file", "0001/specfcsd.dat", nullptr, "3"},
      {"a device in place of a rule file",
       [](const fs::path& g) {
         fs::remove(g / "0001/mjcharsd.dat");
         fs::create_symlink("/dev/zero", g / "0001/mjcharsd.dat");
       },
       "is a device, not a regular file", "0001/mjcharsd.dat", nullptr, "3"},
      {"a FIFO in place of the original's text file",
       [](const fs::path& g) {
         fs::remove(g / "0001/backup.txt");
         ASSERT_EQ(::mkfifo((g / "0001/backup.txt").c_str(), 0644), 0);
       },
       "is a FIFO", "0001/backup.txt", nullptr, "3"},
      {"a FIFO in place of a later backup's text file",
       [](const fs::path& g) {
         fs::remove(g / "0002/backup.txt");
         ASSERT_EQ(::mkfifo((g / "0002/backup.txt").c_str(), 0644), 0);
       },
       nullptr, "", nullptr, "3"},
      {"a link named like a backup, to a folder elsewhere",
       [](const fs::path& g) {
         fs::copy(g / "0002", g.parent_path().parent_path() / "elsewhere");
         fs::create_directory_symlink(g.parent_path().parent_path() / "elsewhere", g / "0003");
       },
       nullptr, "", nullptr, "4"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    Backups backups(dir.path() / "backups");
    backups.keep(kDataFolder, imagesOf(1));
    Backups(backups.root()).keep(kDataFolder, imagesOf(2));
    const fs::path group = backups.of(kDataFolder).at(0).folder.parent_path();
    c.breakIt(group);

    // Reading the original, now and after many saves: the same bytes, or the same refusal.
    const auto checkOriginal = [&] {
      const auto kept = backups.of(kDataFolder);
      const auto original =
          std::find_if(kept.begin(), kept.end(), [](const BackupInfo& b) { return b.original; });
      ASSERT_NE(original, kept.end());
      EXPECT_EQ(original->folder, group / "0001");
      EXPECT_EQ(
          std::count_if(kept.begin(), kept.end(), [](const BackupInfo& b) { return b.original; }),
          1);
      try {
        const FileImages images = backups.read(*original);
        EXPECT_EQ(c.readRefusal, nullptr) << "read without a refusal";
        EXPECT_EQ(images, imagesOf(1));
      } catch (const Error& e) {
        ASSERT_NE(c.readRefusal, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.readRefusal), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(fs::path(group / c.file).make_preferred().string()),
                  std::string::npos)
            << e.what();
      }
    };
    checkOriginal();
    EXPECT_FALSE(backups.all().empty());

    // Enough saves for the pruning of all but the newest ten to have its say.
    for (std::uint8_t value = 3; value < 13; ++value) {
      try {
        const BackupInfo taken = Backups(backups.root()).keep(kDataFolder, imagesOf(value));
        ASSERT_EQ(c.saveRefusal, nullptr) << "saved as " << taken.id;
        if (value == 3) {
          EXPECT_EQ(taken.id, c.nextId);
        }
        EXPECT_FALSE(taken.original);
        EXPECT_EQ(backups.read(taken), imagesOf(value));
      } catch (const Error& e) {
        ASSERT_NE(c.saveRefusal, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.saveRefusal), std::string::npos) << e.what();
        break;
      }
    }
    checkOriginal();
  }
}

}  // namespace
}  // namespace kvn

namespace kvn {
namespace {

// An hour older than now, and so than the run.
void makeOld(const fs::path& folder) {
#ifdef _WIN32
  // std::filesystem opens a folder without the flag that Windows needs to change its times.
  const HANDLE h = ::CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER time{};
  time.LowPart = now.dwLowDateTime;
  time.HighPart = now.dwHighDateTime;
  time.QuadPart -= 36000000000ull;  // an hour in steps of 100 ns
  const FILETIME old{time.LowPart, time.HighPart};
  EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &old));
  ::CloseHandle(h);
#else
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
#endif
}

// What runs that ended while they wrote or pruned left: the next save removes it, and nothing of
// it is ever listed. An unfinished folder younger than the run may be another program's, still
// being written, and stays.
TEST(BackupFolder, WhatAnEndedRunLeftIsRemovedAndNeverListed) {
  test::TempDir dir;
  Backups backups(dir.path());
  backups.keep(kDataFolder, imagesOf(1));
  const fs::path group = backups.of(kDataFolder).front().folder.parent_path();
  const auto makeFolder = [&](const std::string& name, bool old) {
    fs::create_directories(group / name);
    std::ofstream(group / name / "capshpsd.dat") << "part";
    if (old) makeOld(group / name);
  };
  const struct {
    const char* name;
    bool old;
    bool stays;
  } leftovers[] = {
      {"removed-0002", true, false},   // a pruning cut short after the folder left the list
      {"removed-0003", false, false},  // the same, in this run
      {"0004", true, false},           // a backup whose writer ended before its text file
      {"0009", false, true},           // one being written now
      {"removed-x", true, true},       // no name of ours
  };
  for (const auto& l : leftovers) makeFolder(l.name, l.old);

  backups.keep(kDataFolder, imagesOf(2));
  for (const auto& l : leftovers) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(fs::exists(group / l.name), l.stays);
  }
  for (const auto& b : backups.all()) EXPECT_TRUE(b.problem.empty()) << b.id << ": " << b.problem;
  EXPECT_EQ(backups.read(backups.of(kDataFolder).back())[0][0], 2);
}

}  // namespace
}  // namespace kvn
