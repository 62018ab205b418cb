// SPDX-License-Identifier: GPL-3.0-or-later
// kvn-bench-io <work-dir> <runs> <rounds>
//
// Times the editor's LoadAll followed by SaveAll on a generated demo installation, as the editor
// and korvane-rules save (a backup kept, the record of the save written and removed, each file
// flushed to the disk), against the floor: the same nine files, each opened, read once, written
// once and closed with plain system calls on paths known in advance, nothing flushed. A second
// yardstick does what a plain program needs for a load and a later save: open, read and close each
// file, then open, write and close each again. A third is the floor with each file flushed
// (fdatasync) before it is closed: the least a save that is on the disk when it returns costs.
// Last, the editor's load and save without backups, which flushes each file but keeps no backup
// and writes no record. Each run times <rounds> rounds of each in turn; prints one line per run:
// microseconds per round of the editor, the floor, the second yardstick, the flushed floor and the
// editor without backups.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_prefix.h"
#include "platform/posix/posix_file_access.h"
#include "platform/posix/wine_registry.h"
#include "store/rule_data_set.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double microsecondsPerRound(int rounds, F&& round) {
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) round();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

[[noreturn]] void failed(const std::string& path) {
  std::perror(path.c_str());
  std::exit(1);
}

// One open per file for both steps, or (loadThenSave) one for the read and another for the write.
void plainRound(const std::vector<std::string>& paths, std::vector<std::uint8_t>& buffer,
                bool loadThenSave, bool flushed = false) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto size = kvn::kCatalogue[i].imageSize();
    int fd = ::open(paths[i].c_str(), O_RDWR);
    if (fd < 0 || ::pread(fd, buffer.data(), size, 0) != static_cast<ssize_t>(size)) {
      failed(paths[i]);
    }
    if (loadThenSave && (::close(fd) != 0 || (fd = ::open(paths[i].c_str(), O_RDWR)) < 0)) {
      failed(paths[i]);
    }
    if (::pwrite(fd, buffer.data(), size, 0) != static_cast<ssize_t>(size) ||
        (flushed && ::fdatasync(fd) != 0) || ::close(fd) != 0) {
      failed(paths[i]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kvn-bench-io <work-dir> <runs> <rounds>\n");
    return 2;
  }
  const std::filesystem::path prefix = std::filesystem::path(argv[1]) / "prefix";
  const int runs = std::atoi(argv[2]);
  const int rounds = std::atoi(argv[3]);

  const auto gdata = kvn::demo::writeDemoPrefix(prefix, {});
  std::vector<std::string> paths;
  for (const auto& shape : kvn::kCatalogue) paths.push_back((gdata / shape.name).string());
  std::vector<std::uint8_t> buffer(8192);

  kvn::WineRegistry registry(prefix);
  kvn::PosixFileAccess files{kvn::HostPathMapper(prefix)};
  kvn::RuleDataSet data(registry, files);
  data.keepBackupsIn(std::filesystem::path(argv[1]) / "backups");
  kvn::RuleDataSet unkept(registry, files);
  const auto editorRound = [&] {
    data.LoadAll();
    data.SaveAll();
  };
  const auto unkeptRound = [&] {
    unkept.LoadAll();
    unkept.SaveAll();
  };
  const auto floorRound = [&] { plainRound(paths, buffer, false); };
  const auto twoStepRound = [&] { plainRound(paths, buffer, true); };
  const auto flushedRound = [&] { plainRound(paths, buffer, false, true); };
  // Once each before timing: the page cache and the dentries are warm for all, and the editor's
  // first save has taken the run's backup, which its later saves of the same bytes keep using.
  editorRound();
  unkeptRound();
  floorRound();
  twoStepRound();
  flushedRound();
  for (int run = 0; run < runs; ++run) {
    const double editor = microsecondsPerRound(rounds, editorRound);
    const double floor = microsecondsPerRound(rounds, floorRound);
    const double twoStep = microsecondsPerRound(rounds, twoStepRound);
    const double flushed = microsecondsPerRound(rounds, flushedRound);
    const double withoutBackups = microsecondsPerRound(rounds, unkeptRound);
    std::printf("%.2f %.2f %.2f %.2f %.2f\n", editor, floor, twoStep, flushed, withoutBackups);
  }
  return 0;
}
