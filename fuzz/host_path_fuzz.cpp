// SPDX-License-Identifier: GPL-3.0-or-later
// The path mapper on any program path, over a prefix with a relative and an absolute drive link,
// names in several spellings and a link that loops: a path stays below the prefix's drives, and
// comparing names ignoring case behaves as an equality.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "fuzz_support.h"
#include "platform/posix/host_path.h"
#include "temp_dir.h"

using namespace kvn;
namespace fs = std::filesystem;

namespace {

const test::TempDir& home() {
  static const test::TempDir dir;
  static const bool made = [] {
    dir.write("prefix/drive_c/Games/Korvane/gdata/capshpsd.dat", "x");
    for (const char* name : {"Map", "MAP", "map",
                             "\xC3\x9C"
                             "ber",
                             "\xC3\xBC"
                             "ber"}) {
      dir.write(fs::path("prefix/drive_c/Games/Korvane/gdata") / name / "a.dat", "x");
    }
    dir.write("elsewhere/Data/file.txt", "x");
    const fs::path prefix = dir.path() / "prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink(dir.path() / "elsewhere", prefix / "dosdevices" / "d:");
    fs::create_directory_symlink(".", prefix / "drive_c" / "loop");
    return true;
  }();
  (void)made;
  return dir;
}

bool startsWith(const fs::path& path, const fs::path& base) {
  auto [b, p] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
  return b == base.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::textOf(data, size);
  // The first line is a program path; with the second, the two are also compared as names.
  const std::string_view text = input.substr(0, input.find('\n'));
  const std::string_view other =
      text.size() < input.size() ? input.substr(text.size() + 1) : std::string_view{};

  fuzz::check(equalIgnoringCase(text, text), "a name equals itself");
  fuzz::check(equalIgnoringCase(text, other) == equalIgnoringCase(other, text),
              "comparing names ignoring case is symmetric");

  const HostPathMapper mapper(home().path() / "prefix");
  const fs::path drives = mapper.prefix() / "dosdevices";
  try {
    const HostPathMapper::OpenPath open = mapper.toOpenPathAndChoices(text);
    fuzz::check(startsWith(open.path, drives), "a path opens below the prefix's drives");
    fuzz::check(open.path.lexically_normal() == open.path, "a path holds no . or .. to climb");
    fuzz::check(open.path.native().find('\0') == std::string::npos,
                "a path holds no NUL that would cut it short");
    fuzz::check(open.path == mapper.toOpenPath(text), "both ways to the open path agree");
    mapper.toHost(text);
  } catch (const Error&) {
  }
  return 0;
}
