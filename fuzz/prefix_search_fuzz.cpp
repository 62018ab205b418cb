// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the game's prefix over a home whose launcher files are the input: parts
// separated by a line "----", each written to the next file of the table below, with "@HOME@"
// standing for the home's path so that a file can point into it. Whatever those files hold, the
// search ends, takes a prefix with the record or none, and reports bad files in printable text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/printable_text.h"
#include "demo_prefix.h"
#include "fuzz_support.h"
#include "platform/prefix_search.h"
#include "temp_dir.h"

using namespace kvn;
namespace fs = std::filesystem;

namespace {

// Where the launchers keep the files that lead to prefixes, below the home.
constexpr const char* kLauncherFiles[] = {
    ".local/share/Steam/steamapps/libraryfolders.vdf",
    ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/libraryfolders.vdf",
    ".config/lutris/games/game.yml",
    ".local/share/lutris/games/other.yml",
    ".config/heroic/GamesConfig/game.json",
    ".local/share/bottles/data.yml",
    ".PlayOnLinux/shortcuts/game",
    ".local/share/faugus-launcher/games.json",
    ".config/PortProton.conf",
    ".config/minigalaxy/config.json",
    ".config/heroic/config.json",
};

const test::TempDir& home() {
  static const test::TempDir dir;
  static const bool made = [] {
    // One prefix with the record in a library that only libraryfolders.vdf names, one without
    // it in Steam's own library, one with it where Lutris and others keep theirs.
    demo::writeDemoPrefix(dir.path() / "library/steamapps/compatdata/1/pfx", {.win64 = true});
    dir.write(".local/share/Steam/steamapps/compatdata/2/pfx/system.reg",
              "WINE REGISTRY Version 2\n#arch=win64\n");
    demo::writeDemoPrefix(dir.path() / "Games/korvane", {});
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "WINEPREFIX", "STEAM_DIR"}) {
      ::unsetenv(name);
    }
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    return true;
  }();
  (void)made;
  return dir;
}

std::string withHome(std::string_view part, const std::string& path) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = part.find("@HOME@", at);
    out += part.substr(at, found - at);
    if (found == std::string_view::npos) return out;
    out += path;
    at = found + 6;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& root = home().path();
  std::string_view input = fuzz::textOf(data, size);
  for (const char* file : kLauncherFiles) {
    const fs::path path = root / file;
    fs::remove(path);
    if (input.empty()) continue;
    const std::size_t end = input.find("\n----\n");
    const std::string_view part = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 6);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << withHome(part, root.string());
  }

  const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  if (search.taken) {
    fuzz::check(*search.taken < search.findings.size(), "the taken prefix is one looked at");
    fuzz::check(search.findings[*search.taken].record.has_value(),
                "the taken prefix holds the record");
    fuzz::check(search.prefix == search.findings[*search.taken].candidate.path,
                "the prefix used is the one taken");
  }
  for (const std::string& message : search.skipped) {
    fuzz::check(printableText(message) == message, "messages show printable text only");
  }
  return 0;
}
