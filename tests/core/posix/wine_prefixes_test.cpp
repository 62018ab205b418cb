// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/prefix_search.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "demo_prefix.h"
#include "platform/platform.h"
#include "scoped_env.h"
#include "store/rule_data_set.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// Variables of the environment that a test of the search sets, relative to its home.
struct HomeEnv {
  std::optional<std::string> dataHome = std::nullopt;
  std::optional<std::string> steamDir = std::nullopt;
};

// A home of its own for each test, with the environment that the search reads set to it.
class FakeHome {
 public:
  explicit FakeHome(const HomeEnv& env = {})
      : home_("HOME", dir_.path().string()),
        winePrefix_("WINEPREFIX", std::nullopt),
        dataHome_("XDG_DATA_HOME", below(env.dataHome)),
        configHome_("XDG_CONFIG_HOME", std::nullopt),
        cacheHome_("XDG_CACHE_HOME", std::nullopt),
        steamDir_("STEAM_DIR", below(env.steamDir)) {}

  const fs::path& path() const { return dir_.path(); }
  // A prefix that holds the installation record.
  fs::path withRecord(const fs::path& relative, bool win64 = true) const {
    const fs::path folder = demo::writeDemoPrefix(path() / relative, {.win64 = win64});
    holds(path() / relative, folder);
    return path() / relative;
  }
  // Says that `prefix` leads to the rule files in `folder`.
  void holds(const fs::path& prefix, const fs::path& folder) const {
    folders_[fs::canonical(prefix)] = fs::canonical(folder);
  }
  // The folder of the rule files that the prefix with the record `prefix` leads to.
  fs::path folderOf(const fs::path& prefix) const { return folders_.at(fs::canonical(prefix)); }
  // A prefix whose registry lacks it.
  fs::path withoutRecord(const fs::path& relative) const {
    dir_.write(relative / "system.reg", "WINE REGISTRY Version 2\n#arch=win64\n");
    return path() / relative;
  }
  void write(const fs::path& relative, const std::string& text) const {
    dir_.write(relative, text);
  }
  // Gives the file `relative` (written empty when missing) the time `age` ago.
  void age(const fs::path& relative, std::chrono::minutes age) const {
    if (!fs::exists(path() / relative)) dir_.write(relative, "");
    fs::last_write_time(path() / relative, fs::file_time_type::clock::now() - age);
  }

 private:
  std::optional<std::string> below(const std::optional<std::string>& relative) const {
    return relative ? std::optional((dir_.path() / *relative).string()) : std::nullopt;
  }

  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv winePrefix_;
  ScopedEnv dataHome_;
  ScopedEnv configHome_;
  ScopedEnv cacheHome_;
  ScopedEnv steamDir_;
  mutable std::map<fs::path, fs::path> folders_;  // the rule files' folder of each prefix
};

const fs::path kSteam = ".local/share/Steam";

std::string currentLibraries(const fs::path& library) {
  return "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() +
         "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4711\"\t\t\"1\"\n\t\t}\n\t}\n}\n";
}
std::string olderLibraries(const fs::path& library) {
  return "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t\"1\"\t\t\"" +
         library.string() + "\"\n}\n";
}

struct Layout {
  const char* label;
  // Builds the launcher's folders; returns the prefix that must be taken.
  std::function<fs::path(const FakeHome&)> make;
  const char* foundBy;
  HomeEnv env = {};
  std::size_t withRecord = 1;  // how many prefixes hold the record, each to be found once
};

using std::chrono::hours;
using std::chrono::minutes;

// The rule files' host folder in `prefix`, found as the editor and korvane-rules find it once
// the prefix is known: through that prefix's registry and drives.
fs::path hostFolderOf(const fs::path& prefix) {
  const SystemAccess system = systemAccess(prefix);
  return hostPathOf(prefix, RuleDataSet(*system.registry, *system.files).LocateDataFolder());
}

// How often `file` is opened while `run` runs, as the kernel reports it.
std::size_t opensOf(const fs::path& file, const std::function<void()>& run) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  // Closes watched too: the kernel merges an event into the one before it when the two are
  // alike and that one is still unread, so opens alone would count as one.
  EXPECT_GE(::inotify_add_watch(fd, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
  run();
  std::size_t opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(fd);
  return opens;
}

// Each launcher's place, with a prefix without the record beside it, which must not be taken.
TEST(FindGamePrefix, FindsTheRecordWhereEachLauncherKeepsIt) {
  const Layout layouts[] = {
      {"Steam",
       [](const FakeHome& h) { return h.withRecord(kSteam / "steamapps/compatdata/1/pfx"); },
       "Steam"},
      {"Steam through ~/.steam/root",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("opt/steam/steamapps/compatdata/2/pfx");
         fs::create_directories(h.path() / ".steam");
         fs::create_directory_symlink(h.path() / "opt/steam", h.path() / ".steam/root");
         return prefix;
       },
       "Steam"},
      {"Steam library, current libraryfolders.vdf",
       [](const FakeHome& h) {
         h.write(kSteam / "steamapps/libraryfolders.vdf", currentLibraries(h.path() / "disk2"));
         return h.withRecord("disk2/steamapps/compatdata/3/pfx");
       },
       "Steam"},
      {"Steam library, older libraryfolders.vdf",
       [](const FakeHome& h) {
         h.write(kSteam / "steamapps/libraryfolders.vdf", olderLibraries(h.path() / "disk 3"));
         return h.withRecord("disk 3/steamapps/compatdata/4/pfx");
       },
       "Steam"},
      {"Steam as Flatpak",
       [](const FakeHome& h) {
         return h.withRecord(
             ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/5/pfx");
       },
       "Steam"},
      {"Steam as Flatpak, data folder",
       [](const FakeHome& h) {
         return h.withRecord(
             ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/6/pfx");
       },
       "Steam"},
      {"Lutris, ~/Games", [](const FakeHome& h) { return h.withRecord("Games/korvane", false); },
       "Lutris"},
      {"Lutris, a game's prefix",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("elsewhere/korvane-pfx");
         h.write(".config/lutris/games/korvane-1700000000.yml",
                 "game:\n  arch: win64\n  exe: " + (prefix / "drive_c/k.exe").string() +
                     "\n  prefix: " + prefix.string() + "\nwine:\n  version: lutris-8\n");
         return prefix;
       },
       "Lutris"},
      {"Lutris, a game's prefix in the data folder",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("elsewhere/korvane-pfx");
         h.write(".local/share/lutris/games/korvane.yml", "game:\n  prefix: " + prefix.string());
         return prefix;
       },
       "Lutris"},
      {"Bottles",
       [](const FakeHome& h) { return h.withRecord(".local/share/bottles/bottles/Korvane"); },
       "Bottles"},
      {"Bottles as Flatpak",
       [](const FakeHome& h) {
         return h.withRecord(".var/app/com.usebottles.bottles/data/bottles/bottles/Korvane");
       },
       "Bottles"},
      {"Bottles below XDG_DATA_HOME",
       [](const FakeHome& h) { return h.withRecord("xdg/bottles/bottles/Korvane"); },
       "Bottles",
       {.dataHome = "xdg"}},
      {"Heroic",
       [](const FakeHome& h) { return h.withRecord("Games/Heroic/Prefixes/default/Korvane"); },
       "Heroic"},
      {"Heroic before 2.5",
       [](const FakeHome& h) { return h.withRecord("Games/Heroic/Prefixes/Korvane"); }, "Heroic"},
      {"Snap Steam",
       [](const FakeHome& h) {
         return h.withRecord("snap/steam/common/.local/share/Steam/steamapps/compatdata/9/pfx");
       },
       "Steam"},
      {"Snap Steam through its .steam/steam",
       [](const FakeHome& h) {
         return h.withRecord("snap/steam/common/.steam/steam/steamapps/compatdata/10/pfx");
       },
       "Steam"},
      {"Snap Steam, older data folder",
       [](const FakeHome& h) {
         return h.withRecord(".snap/data/steam/.local/share/Steam/steamapps/compatdata/11/pfx");
       },
       "Steam"},
      {"Steam in STEAM_DIR",
       [](const FakeHome& h) { return h.withRecord("own steam/steamapps/compatdata/12/pfx"); },
       "Steam",
       {.steamDir = "own steam"}},
      {"Steam with SteamApps",
       [](const FakeHome& h) {
         h.write(kSteam / "SteamApps/libraryfolders.vdf", currentLibraries(h.path() / "disk5"));
         h.withRecord("disk5/SteamApps/compatdata/13/pfx");
         return h.withRecord(kSteam / "SteamApps/compatdata/14/pfx");
       },
       "Steam",
       {},
       2},
      {"Steam library whose case changed on the disk",
       [](const FakeHome& h) {
         h.write(kSteam / "steamapps/libraryfolders.vdf",
                 currentLibraries(h.path() / "Media/SteamLibrary"));
         return h.withRecord("media/steamlibrary/steamapps/compatdata/15/pfx");
       },
       "Steam"},
      {"Steam library listed twice and reached through a link",
       [](const FakeHome& h) {
         h.write(kSteam / "steamapps/libraryfolders.vdf",
                 currentLibraries(h.path() / kSteam) + currentLibraries(h.path() / "lib"));
         fs::create_directory_symlink(h.path() / kSteam, h.path() / "lib");
         fs::create_directories(h.path() / ".steam");
         fs::create_directory_symlink(h.path() / kSteam, h.path() / ".steam/steam");
         return h.withRecord(kSteam / "steamapps/compatdata/16/pfx");
       },
       "Steam"},
      {"two Steams, the Flatpak one used last",
       [](const FakeHome& h) {
         h.withRecord(kSteam / "steamapps/compatdata/17/pfx");
         h.age(kSteam / "steamapps/compatdata/17/pfx/system.reg", hours(5));
         h.age(kSteam / "steamapps/compatdata/17/pfx.lock", hours(4));
         const fs::path flatpak = ".var/app/com.valvesoftware.Steam/data/Steam";
         h.withRecord(flatpak / "steamapps/compatdata/17/pfx");
         h.age(flatpak / "steamapps/compatdata/17/pfx/system.reg", hours(6));
         h.age(flatpak / "steamapps/compatdata/17/pfx.lock", minutes(1));
         return h.path() / flatpak / "steamapps/compatdata/17/pfx";
       },
       "Steam",
       {},
       2},
      {"a stale copy whose system.reg is newer",
       [](const FakeHome& h) {
         const fs::path launched = kSteam / "steamapps/compatdata/18/pfx";
         h.withRecord(launched);
         h.age(launched / "system.reg", hours(30));
         h.age(launched / "user.reg", minutes(2));
         h.age(launched.parent_path() / "pfx.lock", minutes(1));
         const fs::path copy = "Games/korvane-backup";
         h.withRecord(copy);
         h.age(copy / "system.reg", minutes(20));
         h.age(copy / "user.reg", hours(30));
         return h.path() / launched;
       },
       "Steam",
       {},
       2},
      {"Heroic, a game's winePrefix from ~",
       [](const FakeHome& h) {
         h.write(".config/heroic/GamesConfig/Korvane.json",
                 R"({"Korvane": {"winePrefix": "~/Heroic Prefixes/Korvane",)"
                 R"( "wineVersion": {"type": "wine"}}, "version": "v0"})");
         return h.withRecord("Heroic Prefixes/Korvane");
       },
       "Heroic"},
      {"Heroic, a game's Proton prefix",
       [](const FakeHome& h) {
         h.write(".config/heroic/GamesConfig/a1b2.json",
                 R"({"a1b2": {"winePrefix": ")" + (h.path() / "ssd/Korvane").string() +
                     R"(", "wineVersion": {"type": "proton"}}})");
         return h.withRecord("ssd/Korvane/pfx");
       },
       "Heroic"},
      {"Heroic as Flatpak",
       [](const FakeHome& h) {
         h.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/k.json",
                 R"({"k": {"winePrefix": "~/Games/Heroic/Prefixes/Korvane Game"}})");
         return h.withRecord("Games/Heroic/Prefixes/Korvane Game/pfx");
       },
       "Heroic"},
      {"Heroic's default folder, a Proton prefix",
       [](const FakeHome& h) { return h.withRecord("Games/Heroic/Prefixes/default/Korvane/pfx"); },
       "Heroic"},
      {"Bottles in custom_bottles_path",
       [](const FakeHome& h) {
         h.write(".local/share/bottles/data.yml",
                 "custom_bottles_path: " + (h.path() / "fast/bottles").string() + "\n");
         return h.withRecord("fast/bottles/Korvane");
       },
       "Bottles"},
      {"Bottles, a bottle made at a path of its own",
       [](const FakeHome& h) {
         h.write(".local/share/bottles/bottles/Korvane/placeholder.yml",
                 "Path: " + (h.path() / "elsewhere/Korvane").string() + "\n");
         return h.withRecord("elsewhere/Korvane");
       },
       "Bottles"},
      {"umu",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("Games/umu/umu-korvane");
         fs::create_directory_symlink(".", prefix / "pfx");
         h.write("Games/umu/umu-korvane/pfx.lock", "");
         return prefix;
       },
       "umu"},
      {"Lutris, a prefix from ~",
       [](const FakeHome& h) {
         h.write(".config/lutris/games/korvane.yml", "game:\n  prefix: ~/lutris/korvane\n");
         return h.withRecord("lutris/korvane");
       },
       "Lutris"},
      {"Lutris, a game's program without its prefix",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("wine/korvane");
         fs::create_directories(prefix / "drive_c/Games/Korvane/gdata");
         h.write(".config/lutris/games/korvane.yml",
                 "game:\n  exe: " + (prefix / "drive_c/Games/Korvane/korvane.exe").string() + "\n");
         return prefix;
       },
       "Lutris"},
      {"PlayOnLinux, a 32-bit prefix its shortcut names again",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord(".PlayOnLinux/wineprefix/Korvane", false);
         h.write(".PlayOnLinux/wineprefix/Korvane/playonlinux.cfg", "ARCH=x86\nVERSION=8.0\n");
         h.write(".PlayOnLinux/shortcuts/Korvane",
                 "#!/usr/bin/env playonlinux-bash\n[ \"$PLAYONLINUX\" = \"\" ] && exit 0\n"
                 "source \"$PLAYONLINUX/lib/sources\"\nexport WINEPREFIX=\"" +
                     (h.path() / ".PlayOnLinux//wineprefix/Korvane").string() +
                     "\"\nexport WINEDEBUG=\"-all\"\nPOL_Wine \"korvane.exe\" \"$@\"\n");
         return prefix;
       },
       "PlayOnLinux"},
      {"PlayOnLinux, a 64-bit prefix elsewhere that only its shortcut names",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("Spiele/Körvane Präfix");
         h.write("Spiele/Körvane Präfix/playonlinux.cfg", "ARCH=amd64\n");
         h.write(".PlayOnLinux/shortcuts/Körvane Spiel",
                 "export WINEPREFIX=\"$HOME/elsewhere\"\nexport WINEPREFIX='" + prefix.string() +
                     "'\ncd \"" + prefix.string() + "/drive_c\"\n");
         fs::create_directories(h.path() / ".PlayOnLinux/wineprefix");
         return prefix;
       },
       "PlayOnLinux"},
      {"winetricks' named prefix, 32-bit",
       [](const FakeHome& h) { return h.withRecord(".local/share/wineprefixes/korvane", false); },
       "winetricks"},
      {"winetricks' named prefix below XDG_DATA_HOME",
       [](const FakeHome& h) { return h.withRecord("xdg/wineprefixes/Korvane Spiel"); },
       "winetricks",
       {.dataHome = "xdg"}},
      {"CrossOver, a bottle with blanks in its name",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord(".cxoffice/Korvane Bottle", false);
         h.write(".cxoffice/Korvane Bottle/cxbottle.conf", "[Bottle]\n\"Template\" = \"win98\"\n");
         return prefix;
       },
       "CrossOver"},
      {"Faugus, its own folder, also named by games.json",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("Faugus/korvane");
         fs::create_directory_symlink(".", prefix / "pfx");
         h.write(".local/share/faugus-launcher/games.json",
                 R"([{"gameid": "korvane", "title": "Korvane", "prefix": ")" + prefix.string() +
                     R"("}])");
         return prefix;
       },
       "Faugus"},
      {"Faugus, a prefix of its own in games.json",
       [](const FakeHome& h) {
         h.write(".local/share/faugus-launcher/games.json",
                 R"([{"gameid": "other"}, {"gameid": "k", "prefix": "~/Spiele/faugus präfix"}])");
         return h.withRecord("Spiele/faugus präfix");
       },
       "Faugus"},
      {"Faugus, the older games.json",
       [](const FakeHome& h) {
         h.write(".config/faugus-launcher/games.json", R"([{"prefix": "~/Spiele/faugus"}])");
         return h.withRecord("Spiele/faugus", false);
       },
       "Faugus"},
      {"Faugus as Flatpak",
       [](const FakeHome& h) {
         h.write(".var/app/io.github.Faugus.faugus-launcher/data/faugus-launcher/games.json",
                 R"([{"prefix": "~/Spiele/flatpak faugus"}])");
         return h.withRecord("Spiele/flatpak faugus");
       },
       "Faugus"},
      {"PortProton in its own folder",
       [](const FakeHome& h) { return h.withRecord("PortProton/data/prefixes/DEFAULT"); },
       "PortProton"},
      {"PortProton in the folder PortProton.conf names",
       [](const FakeHome& h) {
         h.write(".config/PortProton.conf", (h.path() / "Spiele/Port Proton").string() + "\n");
         return h.withRecord("Spiele/Port Proton/data/prefixes/KÖRVANE", false);
       },
       "PortProton"},
      {"PortProton in PortWINE",
       [](const FakeHome& h) {
         return h.withRecord(".local/share/PortWINE/PortProton/data/prefixes/DEFAULT");
       },
       "PortProton"},
      {"PortProton as Flatpak",
       [](const FakeHome& h) {
         return h.withRecord(".var/app/ru.linux_gaming.PortProton/data/prefixes/DEFAULT");
       },
       "PortProton"},
      {"minigalaxy, the game reached through a link out of its prefix",
       [](const FakeHome& h) {
         // minigalaxy installs the game beside its prefix and links C:\game to it.
         const fs::path game = h.path() / "GOG Games/Körvane";
         const fs::path prefix = game / "prefix";
         const fs::path folder =
             demo::writeDemoPrefix(prefix, {.win64 = true, .installFolder = "C:\\game"});
         fs::rename(folder, game / "gdata");
         fs::remove_all(prefix / "drive_c/game");
         fs::create_directory_symlink("../..", prefix / "drive_c/game");
         h.holds(prefix, game / "gdata");
         return prefix;
       },
       "minigalaxy"},
      {"minigalaxy below the install_dir of its config.json",
       [](const FakeHome& h) {
         h.write(".config/minigalaxy/config.json", R"({"locale": "", "install_dir": ")" +
                                                       (h.path() / "Spiele/GOG").string() +
                                                       R"(", "keep_installers": false})");
         return h.withRecord("Spiele/GOG/Korvane/prefix", false);
       },
       "minigalaxy"},
      {"Lutris, a game's program with pfx beside it",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("Spiele/Korvane/pfx");
         h.write("Spiele/Korvane/bin/korvane.exe", "");
         h.write(".local/share/lutris/games/korvane.yml",
                 "game:\n  exe: " + (h.path() / "Spiele/Korvane/bin/korvane.exe").string() + "\n");
         return prefix;
       },
       "Lutris"},
      {"Lutris, a game's program with prefix beside it, 32-bit",
       [](const FakeHome& h) {
         const fs::path prefix = h.withRecord("Spiele/Körvane Spiel/prefix", false);
         h.write("Spiele/Körvane Spiel/korvane.exe", "");
         h.write(".config/lutris/games/korvane.yml",
                 "game:\n  exe: ~/Spiele/Körvane Spiel/korvane.exe\n");
         return prefix;
       },
       "Lutris"},
      {"Heroic, a game without a prefix of its own in the default one",
       [](const FakeHome& h) {
         h.write(".config/heroic/GamesConfig/k.json",
                 R"({"k": {"wineVersion": {"type": "wine"}}})");
         h.write(
             ".config/heroic/config.json",
             R"({"defaultSettings": {"winePrefix": "~/Spiele/Heroic Standard", "wineCrossoverBottle": "x"}})");
         return h.withRecord("Spiele/Heroic Standard");
       },
       "Heroic"},
      {"Heroic, a game's own prefix in the folder of the default one",
       [](const FakeHome& h) {
         h.write(".config/heroic/config.json",
                 R"({"defaultSettings": {"winePrefix": "~/Spiele/Heroic Vorgabe"}})");
         return h.withRecord("Spiele/Heroic Vorgabe/Körvane");
       },
       "Heroic"},
      {"Heroic as Flatpak, the default prefix",
       [](const FakeHome& h) {
         h.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/config.json",
                 R"({"defaultSettings": {"winePrefix": ")" +
                     (h.path() / "Spiele/Heroic Flatpak").string() + R"("}})");
         return h.withRecord("Spiele/Heroic Flatpak/pfx");
       },
       "Heroic"},
      {"Snap Steam in Snap's hidden home folder",
       [](const FakeHome& h) {
         return h.withRecord(
             ".snap/data/steam/common/.local/share/Steam/steamapps/compatdata/19/pfx");
       },
       "Steam"},
      {"Snap Steam in Snap's hidden home folder, through its .steam/steam",
       [](const FakeHome& h) {
         return h.withRecord(".snap/data/steam/common/.steam/steam/steamapps/compatdata/20/pfx");
       },
       "Steam"},
      {"Steam library written unquoted, with blanks",
       [](const FakeHome& h) {
         h.write(kSteam / "steamapps/libraryfolders.vdf",
                 "\"libraryfolders\"\n{\n\t\"1\"\t" + (h.path() / "Steam Bibliothek").string() +
                     "\n}\n");
         return h.withRecord("Steam Bibliothek/steamapps/compatdata/21/pfx");
       },
       "Steam"},
      {"Wine's default first",
       [](const FakeHome& h) {
         h.withRecord(kSteam / "steamapps/compatdata/7/pfx");
         return h.withRecord(".wine");
       },
       "Wine",
       {},
       2},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.label);
    const FakeHome home(layout.env);
    home.withoutRecord(".wine");
    home.withoutRecord(kSteam / "steamapps/compatdata/8/pfx");
    home.withoutRecord("Games/other");
    const fs::path expected = fs::canonical(layout.make(home));
    for (const SearchDepth depth : {SearchDepth::UntilFound, SearchDepth::Everywhere}) {
      const PrefixSearch search = findGamePrefix(std::nullopt, depth);
      EXPECT_EQ(search.prefix, expected);
      // Each row on its own: a row that finds nothing does not hide the rows after it.
      if (!search.taken) {
        ADD_FAILURE() << "no prefix taken";
        continue;
      }
      EXPECT_EQ(search.findings[*search.taken].candidate.foundBy, layout.foundBy);
      EXPECT_EQ(search.skipped, std::vector<std::string>{});
      EXPECT_EQ(fs::canonical(hostFolderOf(search.prefix)), home.folderOf(expected));
    }
    const PrefixSearch all = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    std::set<fs::path> paths;
    std::size_t withRecord = 0;
    for (const PrefixFinding& f : all.findings) {
      EXPECT_TRUE(paths.insert(f.candidate.path).second) << f.candidate.path;
      withRecord += f.record ? 1 : 0;
    }
    EXPECT_EQ(withRecord, layout.withRecord);
  }
}

// A look-up, from the search to the rule files' folder, reads the registry of the prefix it takes
// once: with the answers of an earlier search kept or not, however the prefix is reached.
TEST(FindGamePrefix, ALookUpReadsTheTakenRegistryOnce) {
  const struct {
    const char* label;
    fs::path prefix;
    SearchDepth depth;
    bool warm;  // an earlier run searched
  } cases[] = {
      {"Wine's own prefix", ".wine", SearchDepth::UntilFound, false},
      {"a Steam prefix among others", kSteam / "steamapps/compatdata/2/pfx",
       SearchDepth::UntilFound, false},
      {"the same, answers kept", kSteam / "steamapps/compatdata/2/pfx", SearchDepth::UntilFound,
       true},
      {"the same, every prefix looked at", kSteam / "steamapps/compatdata/2/pfx",
       SearchDepth::Everywhere, true},
      {"a Bottles bottle, answers kept", ".local/share/bottles/bottles/Korvane Spiel",
       SearchDepth::UntilFound, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FakeHome home;
    home.withoutRecord(kSteam / "steamapps/compatdata/1/pfx");
    home.withoutRecord(kSteam / "steamapps/compatdata/3/pfx");
    const fs::path folder = demo::writeDemoPrefix(home.path() / c.prefix, {.win64 = true});
    // Written long enough ago for its answer to be kept, as a real prefix's registry is.
    home.age(c.prefix / "system.reg", hours(1));
    if (c.warm) {
      // In a process of its own: what a run keeps in memory would spare this one any read.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        findGamePrefix(std::nullopt, c.depth);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(fs::exists(home.path() / ".cache/korvane-editor/prefix-records"));
    }
    fs::path found;
    const std::size_t opens = opensOf(home.path() / c.prefix / "system.reg", [&] {
      found = hostFolderOf(findGamePrefix(std::nullopt, c.depth).prefix);
    });
    EXPECT_EQ(opens, 1u);
    EXPECT_EQ(fs::canonical(found), fs::canonical(folder));
  }
}

TEST(FindGamePrefix, WithoutARecordAnywhereGivesWinesDefault) {
  const FakeHome home;
  home.withoutRecord(kSteam / "steamapps/compatdata/1/pfx");
  const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  EXPECT_EQ(search.prefix, home.path() / ".wine");
  EXPECT_FALSE(search.taken);
  EXPECT_EQ(search.findings.size(), 2u);
}

// Of several launcher prefixes with the record, the one whose system.reg changed last wins,
// whichever launcher it belongs to and however the search goes.
TEST(FindGamePrefix, TheRecordChangedLastWins) {
  const FakeHome home;
  const fs::path steam = fs::canonical(home.withRecord(kSteam / "steamapps/compatdata/1/pfx"));
  const fs::path bottles = fs::canonical(home.withRecord(".local/share/bottles/bottles/Korvane"));
  const auto now = fs::file_time_type::clock::now();
  for (const auto& [newer, older] : {std::pair{steam, bottles}, std::pair{bottles, steam}}) {
    fs::last_write_time(newer / "system.reg", now - std::chrono::minutes(1));
    fs::last_write_time(older / "system.reg", now - std::chrono::hours(1));
    for (const SearchDepth depth : {SearchDepth::UntilFound, SearchDepth::Everywhere}) {
      const PrefixSearch search = findGamePrefix(std::nullopt, depth);
      EXPECT_EQ(search.prefix, newer);
    }
    EXPECT_EQ(findGamePrefix(std::nullopt, SearchDepth::Everywhere).findings.size(), 3u);
  }
}

// A launcher's broken file or a prefix that cannot be read is reported and passed over.
// A PlayOnLinux shortcut is a shell script: its WINEPREFIX is taken only as written, never by
// running it, so a value that only the shell could work out leads nowhere, even to a folder
// that bears its text as a name.
TEST(FindGamePrefix, APlayOnLinuxShortcutIsReadNeverRun) {
  const struct {
    const char* label;
    const char* folder;  // the prefix, below the home
    std::string line;    // with @ for the home's path
    bool taken;
  } cases[] = {
      {"in double quotes", "pol/k", "export WINEPREFIX=\"@/pol/k\"", true},
      {"in single quotes, a $ as it stands", "pol/$k", "export WINEPREFIX='@/pol/$k'", true},
      {"a plain word, then another command", "pol/k", "export WINEPREFIX=@/pol/k; cd /", true},
      {"indented, with CRLF", "pol/k", "  export WINEPREFIX=\"@/pol/k\"\r", true},
      {"from ~", "pol/k", "export WINEPREFIX=~/pol/k", true},
      {"the last export", "pol/k", "export WINEPREFIX=/nowhere\nexport WINEPREFIX=@/pol/k", true},
      {"a variable", "pol/$k", "export WINEPREFIX=\"@/pol/$k\"", false},
      {"a command's output", "pol/$(k)", "export WINEPREFIX=\"@/pol/$(k)\"", false},
      {"a command in backquotes", "pol/`k`", "export WINEPREFIX=@/pol/`k`", false},
      {"an escape", "pol/\\k", "export WINEPREFIX=@/pol/\\k", false},
      {"a quote within a plain word", "pol/k\"x\"", "export WINEPREFIX=@/pol/k\"x\"", false},
      {"a relative path", "pol/k", "export WINEPREFIX=\"pol/k\"", false},
      {"an unclosed quote", "pol/k", "export WINEPREFIX=\"@/pol/k", false},
      {"a quoted text joined to more", "pol/k", "export WINEPREFIX=\"@/pol/k\"x", false},
      {"a quoted text, then a comment", "pol/k", "export WINEPREFIX=\"@/pol/k\" # why", true},
      {"a comment", "pol/k", "# export WINEPREFIX=\"@/pol/k\"", false},
      {"another variable", "pol/k", "export WINEPREFIXES=\"@/pol/k\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FakeHome home;
    const fs::path prefix = fs::canonical(home.withRecord(c.folder));
    std::string line = c.line;
    for (std::size_t at; (at = line.find('@')) != std::string::npos;) {
      line.replace(at, 1, home.path().string());
    }
    home.write(".PlayOnLinux/shortcuts/Korvane", "#!/usr/bin/env playonlinux-bash\n" + line + "\n");
    const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    EXPECT_EQ(search.taken.has_value(), c.taken);
    if (c.taken) {
      EXPECT_EQ(search.prefix, prefix);
    }
  }
}

TEST(FindGamePrefix, PassesOverWhatCannotBeRead) {
  const FakeHome home;
  home.write(kSteam / "steamapps/libraryfolders.vdf", "\"libraryfolders\"\n{\n\"0\"\n{\n");
  home.write(".config/lutris/games/broken.yml", "game: [unclosed\n");
  const fs::path fifo = home.path() / "Games/fifo";
  fs::create_directories(fifo);
  ASSERT_EQ(::mkfifo((fifo / "system.reg").c_str(), 0644), 0);
  const fs::path expected = fs::canonical(home.withRecord(kSteam / "steamapps/compatdata/1/pfx"));

  const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  EXPECT_EQ(search.prefix, expected);
  ASSERT_EQ(search.skipped.size(), 2u);
  EXPECT_EQ(search.skipped[0], (home.path() / kSteam / "steamapps/libraryfolders.vdf").string() +
                                   ": not a VDF text at line 5: a block without its closing brace");
  EXPECT_EQ(search.skipped[1].rfind((home.path() / ".config/lutris/games/broken.yml").string(), 0),
            0u)
      << search.skipped[1];
  bool sawFifo = false;
  for (const PrefixFinding& f : search.findings) {
    if (f.candidate.path != fs::canonical(fifo)) continue;
    sawFifo = true;
    EXPECT_EQ(f.problem,
              "cannot read " + (fs::canonical(fifo) / "system.reg").string() + ": it is a FIFO");
  }
  EXPECT_TRUE(sawFifo);
}

// A libraryfolders.vdf broken after its first libraries still leads to them.
TEST(FindGamePrefix, UsesTheLibrariesListedBeforeAFault) {
  const FakeHome home;
  const fs::path expected = fs::canonical(home.withRecord("disk2/steamapps/compatdata/1/pfx"));
  home.write(kSteam / "steamapps/libraryfolders.vdf",
             "\"libraryfolders\"\n{\n\"0\"\n{\n\"path\" \"" + (home.path() / "disk2").string() +
                 "\"\n}\n\"1\"\n{\n\"path\" \"/nowhere\n");

  const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  EXPECT_EQ(search.prefix, expected);
  EXPECT_EQ(search.skipped,
            (std::vector<std::string>{
                (home.path() / kSteam / "steamapps/libraryfolders.vdf").string() +
                    ": not a VDF text at line 9: a quoted text without its end",
                (home.path() / kSteam / "steamapps/libraryfolders.vdf").string() +
                    ": not a VDF text at line 10: a block without its closing brace"}));
}

// A bad launcher file is named in printable text, whatever bytes its parser quotes.
TEST(FindGamePrefix, NamesABadFileInPrintableText) {
  const FakeHome home;
  home.write(".config/lutris/games/bad.yml", "game:\n  prefix: \"\\\x1B[2J\"\n");
  const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  ASSERT_EQ(search.skipped.size(), 1u);
  EXPECT_NE(search.skipped[0].find("\\x1B"), std::string::npos) << search.skipped[0];
  EXPECT_EQ(search.skipped[0].find('\x1B'), std::string::npos) << search.skipped[0];
}

// A prefix named by --prefix or WINEPREFIX is the only one looked at, record or not.
TEST(FindGamePrefix, ANamedPrefixIsTheOnlyOne) {
  const FakeHome home;
  home.withRecord(".wine");
  const struct {
    std::optional<std::string> winePrefix;
    std::optional<fs::path> given;
    std::string expected;
  } cases[] = {
      {"/games/pfx", std::nullopt, "/games/pfx"},
      {"/games/pfx//", std::nullopt, "/games/pfx"},
      {"/", std::nullopt, "/"},
      {"/games/pfx", fs::path("/given"), "/given"},
      {"", std::nullopt, (home.path() / ".wine").string()},
  };
  for (const auto& c : cases) {
    const ScopedEnv prefix("WINEPREFIX", c.winePrefix);
    const PrefixSearch quick = findGamePrefix(c.given, SearchDepth::UntilFound);
    EXPECT_EQ(quick.prefix.string(), c.expected) << c.winePrefix.value_or("(unset)");
    const PrefixSearch all = findGamePrefix(c.given, SearchDepth::Everywhere);
    EXPECT_EQ(all.prefix.string(), c.expected);
    if (c.expected.starts_with("/games") || c.given) {
      ASSERT_EQ(all.findings.size(), 1u);
      EXPECT_FALSE(all.taken);
    }
  }
}

// A launcher's file that is no file of settings at all is passed over with a note in printable
// text, never read to its end nor waited for; the rest of the search goes on.
TEST(FindGamePrefix, LauncherFilesThatAreNoSettingsArePassedOver) {
  const fs::path vdf = kSteam / "steamapps/libraryfolders.vdf";
  const fs::path lutris = ".config/lutris/games/korvane.yml";
  const fs::path heroic = ".config/heroic/GamesConfig/korvane.json";
  const fs::path bottles = ".local/share/bottles/data.yml";
  const struct {
    const char* label;
    fs::path file;
    std::function<void(const fs::path&)> make;
    std::string why;  // the end of the note; empty when the file is read without a note
  } cases[] = {
      {"libraryfolders.vdf as a FIFO", vdf,
       [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, ": it is a FIFO"},
      {"a Lutris game as a FIFO", lutris,
       [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, ": it is a FIFO"},
      {"a Heroic game as a device", heroic,
       [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, ": it is a device"},
      {"Bottles' data.yml past the limit", bottles,
       [](const fs::path& f) {
         std::ofstream(f) << "custom_bottles_path: /x\n";
         fs::resize_file(f, 16 * 1024 * 1024 + 1);
       },
       ": it is larger than 16777216 bytes"},
      {"a Heroic game nested 50,000 deep", heroic,
       [](const fs::path& f) {
         std::ofstream(f) << std::string(50'000, '[') << std::string(50'000, ']');
       },
       ""},
      {"a Lutris game nested 50,000 deep", lutris,
       [](const fs::path& f) {
         std::ofstream(f) << "game: " << std::string(50'000, '[') << std::string(50'000, ']');
       },
       ""},
      {"a Heroic game with control characters", heroic,
       [](const fs::path& f) { std::ofstream(f) << "{\"k\": \"\x1b[31m\xff\n"; },
       ": not a JSON text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FakeHome home;
    fs::create_directories((home.path() / c.file).parent_path());
    c.make(home.path() / c.file);
    if (HasFailure()) return;
    const fs::path expected = fs::canonical(home.withRecord(kSteam / "steamapps/compatdata/1/pfx"));

    const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    EXPECT_EQ(search.prefix, expected);
    for (const std::string& note : search.skipped) {
      EXPECT_TRUE(std::all_of(note.begin(), note.end(), [](char ch) {
        return ch >= ' ' && ch < 127;
      })) << note;
    }
    if (c.why.empty()) {
      // Too deep to be settings: a parser's note about it, or nothing; the search goes on.
      continue;
    }
    ASSERT_EQ(search.skipped.size(), 1u);
    EXPECT_EQ(search.skipped[0], (home.path() / c.file).string() + c.why);
  }
}

// The cache of answers: a registry unchanged since the last search is not read again, and any
// change of it, or a newer prefix, is seen at once.
class RecordCacheTest : public ::testing::Test {
 protected:
  // Prefixes written long enough ago that their answers may be kept.
  fs::path old(const fs::path& prefix, std::chrono::minutes age) const {
    home_.age(prefix / "system.reg", age);
    return fs::canonical(home_.path() / prefix);
  }
  fs::path cacheFile() const { return home_.path() / ".cache/korvane-editor/prefix-records"; }

  const fs::path a_ = kSteam / "steamapps/compatdata/1/pfx";
  const fs::path b_ = kSteam / "steamapps/compatdata/2/pfx";
  const fs::path c_ = kSteam / "steamapps/compatdata/3/pfx";
  FakeHome home_;
};

TEST_F(RecordCacheTest, ReadsOnlyRegistriesThatChanged) {
  home_.withRecord(a_);
  home_.withoutRecord(b_);
  home_.withoutRecord(c_);
  const fs::path a = old(a_, hours(3));
  old(b_, hours(2));
  old(c_, hours(1));

  const PrefixSearch first = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
  EXPECT_EQ(first.prefix, a);
  EXPECT_EQ(first.registriesRead, 3u);
  EXPECT_EQ(first.registriesKnown, 0u);
  for (const SearchDepth depth : {SearchDepth::UntilFound, SearchDepth::Everywhere}) {
    const PrefixSearch again = findGamePrefix(std::nullopt, depth);
    EXPECT_EQ(again.prefix, a);
    EXPECT_EQ(again.registriesRead, 1u);  // the one with the record, for its value
    EXPECT_EQ(again.registriesKnown, 2u);
  }

  // The record appears in a prefix used later: its registry changed, so it is read.
  demo::writeDemoPrefix(home_.path() / c_, {.win64 = true});
  const fs::path c = old(c_, minutes(1));
  const PrefixSearch later = findGamePrefix(std::nullopt, SearchDepth::UntilFound);
  EXPECT_EQ(later.prefix, c);
  EXPECT_EQ(later.registriesRead, 1u);
}

// An answer is the registry's as long as its size, time and file stay: a registry rewritten
// with all three as they were keeps its answer, which shows that it was not read again; a new
// time alone has it read.
TEST_F(RecordCacheTest, AnswersAreKeptByTheRegistrysStamp) {
  const std::string without =
      "WINE REGISTRY Version 2\n\n[Software\\\\Brelmont\\\\Korvanx]\n"
      "\"DataLocation\"=\"C:\\\\K\\\\\"\n";
  std::string with = without;
  with.replace(with.find("Korvanx"), 7, "Korvane");
  home_.write(b_ / "system.reg", without);
  const auto then = fs::file_time_type::clock::now() - hours(1);
  fs::last_write_time(home_.path() / b_ / "system.reg", then);
  EXPECT_FALSE(findGamePrefix(std::nullopt, SearchDepth::UntilFound).taken);

  {
    std::fstream in(home_.path() / b_ / "system.reg", std::ios::in | std::ios::out);
    in << with;
  }
  fs::last_write_time(home_.path() / b_ / "system.reg", then);
  const PrefixSearch kept = findGamePrefix(std::nullopt, SearchDepth::UntilFound);
  EXPECT_FALSE(kept.taken);
  EXPECT_EQ(kept.registriesKnown, 1u);

  fs::last_write_time(home_.path() / b_ / "system.reg", then + std::chrono::seconds(1));
  const PrefixSearch changed = findGamePrefix(std::nullopt, SearchDepth::UntilFound);
  ASSERT_TRUE(changed.taken);
  EXPECT_EQ(changed.prefix, fs::canonical(home_.path() / b_));
}

// The cache is outside input too. A file that is not ours in every line is ignored whole: here
// each holds a line that says, for the registry as it is, that it lacks the record, and that
// line must not count. The first row, ours throughout, shows that it would.
TEST_F(RecordCacheTest, ACacheThatIsNotOursIsIgnoredWhole) {
  home_.withRecord(a_);
  const fs::path a = old(a_, hours(1));
  struct stat st {};
  ASSERT_EQ(::stat((a / "system.reg").c_str(), &st), 0);
  const std::string header =
      "korvane-editor prefix records 1 \\SOFTWARE\\Brelmont\\Korvane DataLocation\n";
  const std::string lacks =
      "0 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
      std::to_string(st.st_size) + " " +
      std::to_string(std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec) + " " +
      a.string() + "\n";
  const struct {
    const char* label;
    std::string text;
    bool found;
  } cases[] = {
      {"ours", header + lacks, false},
      {"another record's answers", "korvane-editor prefix records 1 x y\n" + lacks, true},
      {"no header", lacks, true},
      {"a held that is no 0 or 1", header + lacks + "7 1 1 1 5 /x\n", true},
      {"a negative size", header + lacks + "0 1 1 -5 5 /x\n", true},
      {"a number too large", header + lacks + "0 1 1 99999999999999999999999 5 /x\n", true},
      {"a relative prefix", header + lacks + "0 1 1 1 5 x\n", true},
      {"a blank too many", header + lacks + "0 1  1 1 5 /x\n", true},
      {"a NUL in a prefix", header + lacks + std::string("0 1 1 1 5 /x\0y\n", 15), true},
      {"binary", header + lacks + "\x01\x02\xff\xfe", true},
      {"a last line cut short", header + lacks + "0 1 1", true},
      {"a listing of a relative folder", header + lacks + std::string("d 1 1 5 x\0a\n", 12), true},
      {"a listing with an empty name", header + lacks + std::string("d 1 1 5 /x\0\0a\n", 14), true},
      {"a listing with a slash in a name", header + lacks + std::string("d 1 1 5 /x\0a/b\n", 14),
       true},
      {"a listing without its time", header + lacks + "d 1 1 /x\n", true},
      {"a listing, ours", header + lacks + std::string("d 1 1 5 /x\0a\0b\n", 15), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    home_.write(cacheFile().lexically_relative(home_.path()), c.text);
    const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    EXPECT_EQ(search.taken.has_value(), c.found);
    EXPECT_EQ(search.registriesRead, c.found ? 1u : 0u);
  }
}

// What a launcher's folder held is kept too, by the folder's time: a warm start lists none of
// them, and a prefix added since is found at once.
TEST_F(RecordCacheTest, KeepsWhatTheLaunchersFoldersHeld) {
  home_.withoutRecord(b_);
  old(b_, hours(2));
  const fs::path compatdata = home_.path() / kSteam / "steamapps/compatdata";
  const auto settled = [&] {
    fs::last_write_time(compatdata, fs::file_time_type::clock::now() - hours(1));
  };
  settled();
  // The first search, in a process of its own, as an earlier start.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  PrefixSearch warm;
  EXPECT_EQ(
      opensOf(compatdata, [&] { warm = findGamePrefix(std::nullopt, SearchDepth::Everywhere); }),
      0u);
  EXPECT_FALSE(warm.taken);
  EXPECT_EQ(warm.registriesKnown, 1u);

  home_.withRecord(a_);
  const fs::path a = old(a_, hours(1));
  const PrefixSearch added = findGamePrefix(std::nullopt, SearchDepth::UntilFound);
  EXPECT_EQ(added.prefix, a);
}

// Nor does anything else in the cache's place stop the search or hold it.
TEST_F(RecordCacheTest, ACacheThatIsNoFileIsPassedOver) {
  home_.withRecord(a_);
  const fs::path a = old(a_, hours(1));
  const struct {
    const char* label;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "x"); }},
      {"a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"past the limit",
       [](const fs::path& f) {
         std::ofstream(f) << "korvane-editor prefix records 1";
         fs::resize_file(f, 16 * 1024 * 1024 + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(cacheFile().parent_path());
    fs::create_directories(cacheFile().parent_path());
    c.make(cacheFile());
    if (HasFailure()) return;
    const PrefixSearch search = findGamePrefix(std::nullopt, SearchDepth::Everywhere);
    EXPECT_EQ(search.prefix, a);
    EXPECT_EQ(search.registriesRead, 1u);
  }
}

}  // namespace
}  // namespace kvn
