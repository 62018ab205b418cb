// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/prefix_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <utility>

#include "base/ascii_case.h"
#include "base/errors.h"
#include "base/printable_text.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/record_cache.h"
#include "platform/posix/vdf.h"
#include "platform/posix/wine_registry.h"

namespace kvn {

namespace {

namespace fs = std::filesystem;

// Launchers' settings are a few kilobytes; a file far larger is no launcher's.
constexpr std::size_t kLauncherFileLimit = 16 * 1024 * 1024;

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

fs::path userHome() {
  if (auto home = environment("HOME")) return *home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else its default below home.
fs::path xdgFolder(const char* variable, const fs::path& fallback) {
  const auto value = environment(variable);
  return value && fs::path(*value).is_absolute() ? fs::path(*value) : fallback;
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<fs::path> steamLibraryFolders(const std::vector<VdfEntry>& vdf) {
  std::vector<fs::path> folders;
  for (const VdfEntry& top : vdf) {
    for (const VdfEntry& entry : top.entries) {
      if (!allDigits(entry.key)) continue;
      const VdfEntry* path = entry.block ? entry.find("path") : &entry;
      if (path != nullptr && !path->block && !path->text.empty()) folders.emplace_back(path->text);
    }
  }
  return folders;
}

// A prefix found, with the status of its system.reg when it was found: that one look serves to
// tell it from the same prefix reached another way, to know when it was used and to find its
// answer in the cache.
struct Found {
  PrefixCandidate candidate;
  struct stat registry;
  bool there;  // whether system.reg was there to look at
};

std::pair<dev_t, ino_t> identity(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// A folder open for listing, and for looking at its entries relative to it: a Steam library may
// hold hundreds of prefixes, and the kernel then walks a short path for each, not the whole one.
class OpenFolder {
 public:
  explicit OpenFolder(const fs::path& path) : dir_(::opendir(path.c_str())) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (dir_ != nullptr) ::closedir(dir_);
  }

  int fd() const { return ::dirfd(dir_); }

  // The names of its entries for which `keep(name, kind)` holds, in order; the kind is the
  // listing's d_type, DT_UNKNOWN where it gives none.
  template <class Keep>
  std::vector<std::string> names(Keep&& keep) {
    std::vector<std::string> names;
    if (dir_ == nullptr) return names;
    while (const dirent* entry = ::readdir(dir_)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && keep(name, entry->d_type)) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names of the entries that are folders (or not), links followed.
  std::vector<std::string> names(bool folders) {
    return names([&](std::string_view name, unsigned char kind) {
      bool folder = kind == DT_DIR;
      if (kind == DT_UNKNOWN || kind == DT_LNK) {
        struct stat st {};
        folder = ::fstatat(fd(), std::string(name).c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      return folder == folders;
    });
  }

 private:
  DIR* dir_;
};

// The entries of `folder` named `name` ignoring case, in order of their names. Older Steam wrote
// SteamApps, and a library shared with Windows keeps whatever case Windows gave it.
std::vector<fs::path> childrenIgnoringCase(const fs::path& folder, const fs::path& name) {
  std::vector<fs::path> matches;
  for (const std::string& match : OpenFolder(folder).names([&](std::string_view entry, auto) {
         return equalIgnoringAsciiCase(entry, name.native());
       })) {
    matches.push_back(folder / match);
  }
  return matches;
}

// `path` with each component found ignoring case where the disk has it in another case. The
// entry of a name as written comes first, as Wine takes it.
fs::path pathIgnoringCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path found = path.root_path();
  for (const fs::path& part : path.relative_path()) {
    const fs::path exact = found / part;
    if (fs::exists(exact, ec)) {
      found = exact;
      continue;
    }
    const std::vector<fs::path> matches = childrenIgnoringCase(found, part);
    found = matches.empty() ? exact : matches.front();
  }
  return found;
}

// "~" and "~/..." as the shell expands them; nothing for a path that is not absolute then, which
// would otherwise be taken relative to wherever the program was started.
std::optional<fs::path> launcherPath(const std::string& text, const fs::path& home) {
  fs::path path = text;
  if (text == "~") {
    path = home;
  } else if (text.starts_with("~/")) {
    path = home / text.substr(2);
  }
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The WINEPREFIX that a launcher's shell script exports, the last one as the shell would, when it
// is a plain word or a quoted text with nothing for the shell to expand. The script is never
// run: a value that only the shell could work out is passed over.
std::optional<std::string> exportedWinePrefix(std::string_view script) {
  std::optional<std::string> found;
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    std::string_view line = trimmed(script.substr(at, end - at));
    at = end + 1;
    if (!line.starts_with("export ")) continue;
    line = trimmed(line.substr(7));
    constexpr std::string_view kName = "WINEPREFIX=";
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    std::string_view value;
    std::string_view expanded = "$`\\\"'";  // what the shell would change in a plain word
    if (line.starts_with('"') || line.starts_with('\'')) {
      const std::size_t close = line.find(line.front(), 1);
      if (close == std::string_view::npos) continue;
      // Text right after the quote would be joined to it.
      const std::string_view after = line.substr(close + 1);
      if (!after.empty() &&
          std::string_view(" \t;").find(after.front()) == std::string_view::npos) {
        continue;
      }
      // Single quotes keep every character as it stands; double quotes expand these.
      expanded = line.front() == '"' ? "$`\\" : "";
      value = line.substr(1, close - 1);
    } else {
      value = line.substr(0, line.find_first_of(" \t;"));
    }
    if (value.find_first_of(expanded) != std::string_view::npos) continue;
    found = std::string(value);
  }
  return found;
}

// The prefixes found so far, each once: ~/.steam/steam is a link to Steam's own folder, which
// libraryfolders.vdf lists again.
class Prefixes {
 public:
  Prefixes(fs::path home, PrefixSearch& search, RecordCache& cache, std::int64_t start)
      : home_(std::move(home)),
        skipped_(search.skipped),
        places_(search.places),
        cache_(cache),
        start_(start) {}

  // Starts the place `path` of a launcher (a folder, or a file that names one), whose prefixes
  // are counted until the next; false when it is not there.
  bool place(std::string_view launcher, const fs::path& path) {
    std::error_code ec;
    const bool found = fs::exists(path, ec);
    places_.push_back({std::string(launcher), path, found, 0});
    return found;
  }

  // The prefix in `folder`; a prefix that Proton runs keeps its registry a level down, in pfx.
  void add(const std::string& folder, std::string_view foundBy) {
    addAt(AT_FDCWD, {}, folder, foundBy);
  }

  // Each folder in `parent`.
  void addEachIn(const fs::path& parent, std::string_view foundBy) {
    addEachBelow(parent, "", foundBy);
  }

  void addSteam(const fs::path& steam, std::string_view foundBy) {
    std::vector<fs::path> compatdata;  // of Steam's own library
    std::vector<fs::path> libraries;
    for (const fs::path& steamapps : childrenIgnoringCase(steam, {"steamapps"})) {
      // One listing finds both, in whatever case.
      std::optional<fs::path> list;
      for (const fs::path& entry :
           childrenIgnoringCase(steamapps, {"libraryfolders.vdf", "compatdata"})) {
        if (equalIgnoringAsciiCase(entry.filename().native(), "compatdata")) {
          compatdata.push_back(entry);
        } else if (!list || entry.filename() == "libraryfolders.vdf") {
          list = entry;
        }
      }
      const auto text = list ? read(*list) : std::nullopt;
      if (!text) continue;
      // The libraries listed before a fault are still used.
      const VdfReading reading = readVdf(*text);
      for (const std::string& problem : reading.problems) skip(*list, problem);
      for (const fs::path& library : steamLibraryFolders(reading.entries)) {
        libraries.push_back(pathIgnoringCase(library));
      }
    }
    if (isNewLibrary(steam)) addCompatdata(compatdata, foundBy);
    for (const fs::path& library : libraries) {
      if (!isNewLibrary(library)) continue;
      for (const fs::path& steamapps : childrenIgnoringCase(library, {"steamapps"})) {
        addCompatdata(childrenIgnoringCase(steamapps, {"compatdata"}), foundBy);
      }
    }
  }
  // Lutris keeps a file per game; a game run by Wine names its prefix, or else at least its
  // program, which lies in the prefix's drive_c.
  void addLutrisGames(const fs::path& lutris, std::string_view foundBy) {
    for (const fs::path& file : filesIn(lutris / "games", ".yml")) {
      const auto text = read(file);
      if (!text) continue;
      try {
        const YAML::Node settings = YAML::Load(*text);
        const YAML::Node game = settings.IsMap() ? settings["game"] : YAML::Node();
        if (const auto prefix = pathIn(game, "prefix")) {
          add(prefix->native(), foundBy);
        } else if (const auto exe = pathIn(game, "exe")) {
          addPrefixAbove(*exe, foundBy);
        }
      } catch (const YAML::Exception& e) {
        skip(file, e.what());
      }
    }
  }

  // Bottles keeps its bottles in one folder, the default or the one its data.yml names; a
  // bottle made elsewhere leaves a placeholder.yml there that names it.
  void addBottles(const fs::path& bottles, std::string_view foundBy) {
    std::vector<fs::path> folders{bottles / "bottles"};
    const fs::path data = bottles / "data.yml";
    if (const auto text = read(data)) {
      try {
        if (const auto custom = pathIn(YAML::Load(*text), "custom_bottles_path")) {
          folders.push_back(*custom);
        }
      } catch (const YAML::Exception& e) {
        skip(data, e.what());
      }
    }
    for (const fs::path& folder : folders) {
      for (const std::string& name : folderNames(folder)) {
        const fs::path bottle = folder / name;
        add(bottle.native(), foundBy);
        const fs::path placeholder = bottle / "placeholder.yml";
        const auto text = read(placeholder);
        if (!text) continue;
        try {
          if (const auto path = pathIn(YAML::Load(*text), "Path")) add(path->native(), foundBy);
        } catch (const YAML::Exception& e) {
          skip(placeholder, e.what());
        }
      }
    }
  }

  // Heroic keeps a file per game, an object under the game's name with its winePrefix; a game
  // without one runs in the winePrefix of the defaultSettings in Heroic's config.json, which newer
  // Heroic also makes the folder of each new game's own prefix.
  void addHeroicGames(const fs::path& heroic, std::string_view foundBy) {
    for (const fs::path& file : filesIn(heroic / "GamesConfig", ".json")) {
      const nlohmann::json settings = readJson(file);
      if (!settings.is_object()) continue;
      for (const auto& [name, game] : settings.items()) {
        if (const auto path = pathIn(game, "winePrefix")) add(path->native(), foundBy);
      }
    }
    const nlohmann::json config = readJson(heroic / "config.json");
    if (const auto path =
            pathIn(config.is_object() ? config.value("defaultSettings", nlohmann::json())
                                      : nlohmann::json(),
                   "winePrefix")) {
      add(path->native(), foundBy);
      addEachBelow(*path, "", foundBy);
    }
  }

  // Faugus Launcher's games.json, a list of games each with the prefix it runs in.
  void addFaugusGames(const fs::path& faugus, std::string_view foundBy) {
    const nlohmann::json games = readJson(faugus / "games.json");
    if (!games.is_array()) return;
    for (const nlohmann::json& game : games) {
      if (const auto path = pathIn(game, "prefix")) add(path->native(), foundBy);
    }
  }

  // minigalaxy installs each game in a folder of its install_dir (~/GOG Games unless its
  // config.json says otherwise), with the game's prefix in `prefix` there.
  void addMinigalaxyGames(const fs::path& minigalaxy, std::string_view foundBy) {
    if (const auto folder = pathIn(readJson(minigalaxy / "config.json"), "install_dir")) {
      addEachBelow(*folder, "/prefix", foundBy);
    }
  }
  void addGogGames(const fs::path& games, std::string_view foundBy) {
    addEachBelow(games, "/prefix", foundBy);
  }

  // PortProton keeps its prefixes in data/prefixes of its folder.
  void addPortProton(const fs::path& portProton, std::string_view foundBy) {
    addEachBelow(portProton / "data" / "prefixes", "", foundBy);
  }
  // PortProton.conf names PortProton's folder on its first line.
  void addPortProtonNamed(const fs::path& config, std::string_view foundBy) {
    const auto text = read(config);
    if (!text) return;
    const std::string_view first = std::string_view(*text).substr(0, text->find('\n'));
    if (const auto folder = launcherPath(std::string(trimmed(first)), home_)) {
      addPortProton(*folder, foundBy);
    }
  }

  // PlayOnLinux keeps a prefix per program in wineprefix, and a script per program in shortcuts
  // that names the prefix it runs in.
  void addPlayOnLinux(const fs::path& playOnLinux, std::string_view foundBy) {
    addEachBelow(playOnLinux / "wineprefix", "", foundBy);
    for (const fs::path& script : filesIn(playOnLinux / "shortcuts", "")) {
      const auto text = read(script);
      if (!text) continue;
      if (const auto named = exportedWinePrefix(*text)) {
        if (const auto path = launcherPath(*named, home_)) add(path->native(), foundBy);
      }
    }
  }

  std::vector<Found> take() { return std::move(found_); }

 private:
  // The prefix in `<name><below>` of each entry of `parent`, looked at relative to `parent`: a
  // Steam library may hold hundreds of prefixes, and the kernel then walks a short path for
  // each, not the whole one.
  void addEachBelow(const fs::path& parent, std::string_view below, std::string_view foundBy) {
    const std::vector<std::string> names = namesIn(parent);
    if (names.empty()) return;
    const int dir = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    // Grown once, not by doubling through hundreds of prefixes: each page the search touches
    // costs the kernel a fault.
    found_.reserve(found_.size() + names.size());
    for (const std::string& name : names) {
      addAt(dir, parent.native(), name + std::string(below), foundBy);
    }
    ::close(dir);
  }

  // The names of the entries of `folder`, in order: as an earlier search saw them while the
  // folder stays as it was, which costs a stat, else listed.
  std::vector<std::string> namesIn(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    FileStamp stamp = FileStamp::of(st);
    stamp.size = 0;  // a folder's size says nothing of its entries
    if (auto known = cache_.names(folder, stamp)) return std::move(*known);
    std::vector<std::string> names =
        OpenFolder(folder).names([](std::string_view, auto) { return true; });
    if (stamp.settledAt(start_)) cache_.rememberNames(folder, stamp, names);
    return names;
  }

  // The entries of `folder` with one of `wanted` as their name, ignoring case, in order.
  std::vector<fs::path> childrenIgnoringCase(const fs::path& folder,
                                             std::initializer_list<std::string_view> wanted) {
    std::vector<fs::path> matches;
    for (const std::string& name : namesIn(folder)) {
      for (const std::string_view w : wanted) {
        if (equalIgnoringAsciiCase(name, w)) matches.push_back(folder / name);
      }
    }
    return matches;
  }

  // A Steam library listed twice, or reached through a link, is looked at once.
  bool isNewLibrary(const fs::path& library) {
    struct stat st {};
    return ::stat(library.c_str(), &st) == 0 && libraries_.insert(identity(st)).second;
  }

  // The Proton prefixes in a library's compatdata folders.
  void addCompatdata(const std::vector<fs::path>& folders, std::string_view foundBy) {
    for (const fs::path& compatdata : folders) addEachBelow(compatdata, "/pfx", foundBy);
  }

  // The prefix in `relative` of the folder `dir` (whose path is `base`), or in its pfx. Paths are
  // put together as text: each step of a std::filesystem::path splits it into its parts again.
  void addAt(int dir, std::string_view base, std::string_view relative, std::string_view foundBy) {
    // The prefix's whole path, then its registry's, in one string: the part past `base` is the
    // path relative to `dir`.
    constexpr std::string_view kRegistry = "/system.reg";
    constexpr std::string_view kProton = "/pfx";
    const std::size_t skip = base.empty() ? 0 : base.size() + 1;
    std::string path;
    path.reserve(skip + relative.size() + kProton.size() + kRegistry.size());
    if (!base.empty()) path.append(base).append("/");
    path.append(relative);
    const auto registryThere = [&](struct stat& st) {
      const std::size_t prefixEnd = path.size();
      path.append(kRegistry);
      const bool there = ::fstatat(dir, path.c_str() + skip, &st, 0) == 0;
      path.resize(prefixEnd);
      return there;
    };
    struct stat st {};
    if (!registryThere(st)) {
      path.append(kProton);
      if (!registryThere(st)) return;
    }
    if (!seen_.insert(identity(st)).second) return;
    found_.push_back({{std::move(path), std::string(foundBy)}, st, true});
    if (!places_.empty()) ++places_.back().prefixes;
  }

  static std::vector<std::string> folderNames(const fs::path& parent) {
    return OpenFolder(parent).names(true);
  }
  static std::vector<fs::path> filesIn(const fs::path& parent, std::string_view extension) {
    std::vector<fs::path> files;
    for (const std::string& name : OpenFolder(parent).names(false)) {
      if (name.ends_with(extension)) files.push_back(parent / name);
    }
    return files;
  }

  // The text of a launcher's file; nothing, with a note, when it cannot be read safely.
  std::optional<std::string> read(const fs::path& file) {
    SmallFile small = readSmallFile(file, kLauncherFileLimit);
    if (!small.problem.empty()) skip(file, small.problem);
    return std::move(small.text);
  }

  void skip(const fs::path& file, std::string_view why) {
    skipped_.push_back(printableText(file.string() + ": " + std::string(why)));
  }

  std::optional<fs::path> pathIn(const YAML::Node& map, const char* key) const {
    // A missing key gives a node that throws when asked its type, but not when asked whether it
    // is there.
    if (!map || !map.IsMap()) return std::nullopt;
    const YAML::Node value = map[key];
    if (!value || !value.IsScalar()) return std::nullopt;
    return launcherPath(value.Scalar(), home_);
  }

  // The prefix that Lutris runs a game's program in when the game names none: the nearest
  // folder above `file` that is a prefix (one with system.reg and drive_c), or that holds one in
  // `prefix` or `pfx` beside the game.
  void addPrefixAbove(const fs::path& file, std::string_view foundBy) {
    std::error_code ec;
    for (fs::path folder = file.parent_path(); folder.has_relative_path();
         folder = folder.parent_path()) {
      for (const fs::path& prefix : {folder, folder / "prefix", folder / "pfx"}) {
        if (fs::exists(prefix / "system.reg", ec) && fs::is_directory(prefix / "drive_c", ec)) {
          add(prefix.native(), foundBy);
          return;
        }
      }
    }
  }

  // The JSON text of a launcher's file; null, with a note, when it is none.
  nlohmann::json readJson(const fs::path& file) {
    const auto text = read(file);
    if (!text) return nullptr;
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_discarded()) return json;
    skip(file, "not a JSON text");
    return nullptr;
  }

  std::optional<fs::path> pathIn(const nlohmann::json& object, const char* key) const {
    if (!object.is_object()) return std::nullopt;
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string()) return std::nullopt;
    return launcherPath(value->get<std::string>(), home_);
  }

  fs::path home_;
  std::vector<std::string>& skipped_;
  std::vector<LauncherPlace>& places_;
  RecordCache& cache_;
  std::int64_t start_;  // before the search looked at anything
  // A registry reached by two ways (a link to Steam's folder, a library listed twice) is one
  // prefix.
  std::set<std::pair<dev_t, ino_t>> seen_;
  std::set<std::pair<dev_t, ino_t>> libraries_;
  std::vector<Found> found_;
};

// The folders below which the launchers' places lie.
struct Homes {
  fs::path home;
  fs::path data;    // $XDG_DATA_HOME
  fs::path config;  // $XDG_CONFIG_HOME
  fs::path flatpak;
};

// A launcher's place and how its prefixes are found there. An empty folder is no place for
// this user (STEAM_DIR unset).
struct PlaceRow {
  std::string_view launcher;
  fs::path (*folder)(const Homes&);
  void (Prefixes::*search)(const fs::path&, std::string_view launcher);
};

fs::path steamDir(const Homes&) {
  return environment("STEAM_DIR").value_or("");
}

// In the order they are looked at: a prefix reached from two places counts for the first.
const PlaceRow kPlaces[] = {
    {"Steam", steamDir, &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / "snap/steam/common/.local/share/Steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / "snap/steam/common/.steam/steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".snap/data/steam/.local/share/Steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".snap/data/steam/.steam/steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".snap/data/steam/common/.local/share/Steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".snap/data/steam/common/.steam/steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.data / "Steam"; }, &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".steam/steam"; }, &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.home / ".steam/root"; }, &Prefixes::addSteam},
    {"Steam",
     [](const Homes& h) { return h.flatpak / "com.valvesoftware.Steam/.local/share/Steam"; },
     &Prefixes::addSteam},
    {"Steam", [](const Homes& h) { return h.flatpak / "com.valvesoftware.Steam/data/Steam"; },
     &Prefixes::addSteam},
    // Lutris moved its game files from the configuration folder to the data folder.
    {"Lutris", [](const Homes& h) { return h.config / "lutris"; }, &Prefixes::addLutrisGames},
    {"Lutris", [](const Homes& h) { return h.data / "lutris"; }, &Prefixes::addLutrisGames},
    {"Lutris", [](const Homes& h) { return h.flatpak / "net.lutris.Lutris/config/lutris"; },
     &Prefixes::addLutrisGames},
    {"Lutris", [](const Homes& h) { return h.flatpak / "net.lutris.Lutris/data/lutris"; },
     &Prefixes::addLutrisGames},
    // umu's prefixes lie in ~/Games/umu/<game> unless its WINEPREFIX says otherwise.
    {"umu", [](const Homes& h) { return h.home / "Games/umu"; }, &Prefixes::addEachIn},
    {"Lutris", [](const Homes& h) { return h.home / "Games"; }, &Prefixes::addEachIn},
    {"Bottles", [](const Homes& h) { return h.data / "bottles"; }, &Prefixes::addBottles},
    {"Bottles", [](const Homes& h) { return h.flatpak / "com.usebottles.bottles/data/bottles"; },
     &Prefixes::addBottles},
    {"Heroic", [](const Homes& h) { return h.config / "heroic"; }, &Prefixes::addHeroicGames},
    {"Heroic",
     [](const Homes& h) { return h.flatpak / "com.heroicgameslauncher.hgl/config/heroic"; },
     &Prefixes::addHeroicGames},
    // Heroic's own prefixes lie in Prefixes/default since version 2.5, before that in Prefixes.
    {"Heroic", [](const Homes& h) { return h.home / "Games/Heroic/Prefixes"; },
     &Prefixes::addEachIn},
    {"Heroic", [](const Homes& h) { return h.home / "Games/Heroic/Prefixes/default"; },
     &Prefixes::addEachIn},
    {"PlayOnLinux", [](const Homes& h) { return h.home / ".PlayOnLinux"; },
     &Prefixes::addPlayOnLinux},
    // `winetricks prefix=NAME` makes its prefixes there, and so does q4wine by default.
    {"winetricks", [](const Homes& h) { return h.data / "wineprefixes"; }, &Prefixes::addEachIn},
    {"CrossOver", [](const Homes& h) { return h.home / ".cxoffice"; }, &Prefixes::addEachIn},
    {"Faugus", [](const Homes& h) { return h.home / "Faugus"; }, &Prefixes::addEachIn},
    // Faugus Launcher moved its games.json from the configuration folder to the data folder.
    {"Faugus", [](const Homes& h) { return h.data / "faugus-launcher"; },
     &Prefixes::addFaugusGames},
    {"Faugus", [](const Homes& h) { return h.config / "faugus-launcher"; },
     &Prefixes::addFaugusGames},
    {"Faugus",
     [](const Homes& h) {
       return h.flatpak / "io.github.Faugus.faugus-launcher/data/faugus-launcher";
     },
     &Prefixes::addFaugusGames},
    {"Faugus",
     [](const Homes& h) {
       return h.flatpak / "io.github.Faugus.faugus-launcher/config/faugus-launcher";
     },
     &Prefixes::addFaugusGames},
    {"PortProton", [](const Homes& h) { return h.home / "PortProton"; }, &Prefixes::addPortProton},
    {"PortProton", [](const Homes& h) { return h.config / "PortProton.conf"; },
     &Prefixes::addPortProtonNamed},
    {"PortProton", [](const Homes& h) { return h.data / "PortWINE/PortProton"; },
     &Prefixes::addPortProton},
    {"PortProton", [](const Homes& h) { return h.flatpak / "ru.linux_gaming.PortProton"; },
     &Prefixes::addPortProton},
    {"minigalaxy", [](const Homes& h) { return h.home / "GOG Games"; }, &Prefixes::addGogGames},
    {"minigalaxy", [](const Homes& h) { return h.config / "minigalaxy"; },
     &Prefixes::addMinigalaxyGames},
};

// Every prefix that the launchers keep, each once.
std::vector<Found> launcherPrefixes(const fs::path& home, PrefixSearch& search, RecordCache& cache,
                                    std::int64_t start) {
  const Homes homes{.home = home,
                    .data = xdgFolder("XDG_DATA_HOME", home / ".local" / "share"),
                    .config = xdgFolder("XDG_CONFIG_HOME", home / ".config"),
                    .flatpak = home / ".var" / "app"};
  Prefixes found(home, search, cache, start);
  for (const PlaceRow& row : kPlaces) {
    const fs::path folder = row.folder(homes);
    if (!folder.empty() && found.place(row.launcher, folder)) {
      (found.*row.search)(folder, row.launcher);
    }
  }
  return found.take();
}

std::chrono::system_clock::time_point timeOf(const struct stat& st) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// When the prefix was used last. Wine rewrites user.reg at nearly every run, system.reg when
// something is installed; Proton takes pfx.lock beside the prefix (inside it under umu) for every
// run. A copy of a prefix keeps the times of the files it was copied from or gets the time of the
// copy in all of them, so its system.reg alone would say nothing.
void findUse(PrefixFinding& finding, const Found& found) {
  const auto consider = [&](const struct stat& st, const char* name) {
    const auto time = timeOf(st);
    if (finding.usedBy.empty() || time > finding.used) {
      finding.used = time;
      finding.usedBy = name;
    }
  };
  if (found.there) consider(found.registry, "system.reg");
  const fs::path& prefix = found.candidate.path;
  const fs::path lock =
      prefix.filename() == "pfx" ? prefix.parent_path() / "pfx.lock" : prefix / "pfx.lock";
  for (const auto& [file, name] :
       {std::pair{prefix / "user.reg", "user.reg"}, std::pair{lock, "pfx.lock"}}) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) consider(st, name);
  }
}

// The path shown for a prefix: with links resolved, as the same prefix reached another way
// would be.
void resolveLinks(fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (!ec) path = std::move(canonical);
}

// The prefix that the user names: --prefix, else $WINEPREFIX.
std::optional<PrefixCandidate> namedPrefix(const std::optional<fs::path>& given) {
  if (given) return PrefixCandidate{*given, "--prefix"};
  auto variable = environment("WINEPREFIX");
  if (!variable) return std::nullopt;
  // Wine drops trailing slashes, and so does the prefix shown.
  while (variable->size() > 1 && variable->back() == '/') variable->pop_back();
  return PrefixCandidate{*variable, "WINEPREFIX"};
}

// Looks at the registries of the prefixes found, adding a finding for each to the search, and
// stops at the first with the record unless all are to be looked at.
class RegistryLook {
 public:
  RegistryLook(PrefixSearch& search, RecordCache& cache, std::int64_t start, SearchDepth depth)
      : search_(search), depth_(depth), cache_(cache), start_(start) {}

  void lookAtEach(std::vector<Found>&& prefixes) {
    // A registry known to lack the record, unchanged since, needs no further look: this is most
    // of them, and all it costs is the stat that found it.
    // The known ones are taken from `prefixes` at the end, not gathered on the way: hundreds of
    // findings copied once less.
    std::vector<std::size_t> known;
    std::vector<PrefixFinding> open;
    std::vector<std::optional<FileStamp>> stamps;  // of the open ones' registries, when regular
    search_.findings.reserve(search_.findings.size() + prefixes.size());
    known.reserve(prefixes.size());
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
      Found& found = prefixes[i];
      std::optional<FileStamp> stamp;
      if (found.there && S_ISREG(found.registry.st_mode)) stamp = FileStamp::of(found.registry);
      if (stamp && cache_.held(found.candidate.path, *stamp) == false) {
        known.push_back(i);
        continue;
      }
      PrefixFinding& finding = open.emplace_back();
      findUse(finding, found);
      finding.candidate = std::move(found.candidate);
      stamps.push_back(stamp);
    }
    search_.registriesKnown += known.size();
    for (const std::size_t i : usedLastFirst(open)) {
      lookAt(open[i], stamps[i]);
      search_.findings.push_back(std::move(open[i]));
      if (search_.findings.back().record && !search_.taken) {
        search_.taken = search_.findings.size() - 1;
        if (depth_ == SearchDepth::UntilFound) break;
      }
    }
    for (const std::size_t i : known) {
      search_.findings.emplace_back().candidate = std::move(prefixes[i].candidate);
    }
  }

 private:
  // The order in which to read: used last first, so that the first with the record is the one
  // to take.
  static std::vector<std::size_t> usedLastFirst(const std::vector<PrefixFinding>& open) {
    std::vector<std::size_t> order(open.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return open[a].used > open[b].used; });
    return order;
  }

  void lookAt(PrefixFinding& finding, const std::optional<FileStamp>& stamp) {
    const fs::path& path = finding.candidate.path;
    if (stamp) ++search_.registriesRead;
    try {
      finding.record = WineRegistry(path).machineValue(kInstallKey, kInstallValue);
      if (stamp && stamp->settledAt(start_))
        cache_.remember(path, *stamp, finding.record.has_value());
    } catch (const Error& e) {
      finding.problem = printableText(e.what());
    }
  }

  PrefixSearch& search_;
  SearchDepth depth_;
  RecordCache& cache_;
  std::int64_t start_;
};

// Why the taken finding was taken.
std::string reasonFor(const PrefixSearch& search, const std::optional<PrefixCandidate>& named,
                      SearchDepth depth) {
  const auto holding = std::count_if(search.findings.begin(), search.findings.end(),
                                     [](const PrefixFinding& f) { return f.record.has_value(); });
  if (*search.taken == 0) {
    return named ? "named by " + named->foundBy
                 : "Wine's own prefix, which comes before the launchers' prefixes";
  }
  if (depth == SearchDepth::UntilFound) return "used last of the prefixes with the record";
  if (holding == 1) return "the only prefix with the record";
  return "used last of the " + std::to_string(holding) + " prefixes with the record";
}

}  // namespace

PrefixSearch findGamePrefix(const std::optional<fs::path>& given, SearchDepth depth) {
  PrefixSearch search;
  const std::optional<PrefixCandidate> named = namedPrefix(given);
  if (named && depth == SearchDepth::UntilFound) {
    search.prefix = named->path;
    return search;
  }

  const fs::path home = userHome();
  RecordCache cache(
      xdgFolder("XDG_CACHE_HOME", home / ".cache") / "korvane-editor" / "prefix-records",
      std::string(kInstallKey) + " " + std::string(kInstallValue));
  // Before anything is looked at: an answer is kept only for what is older than that.
  const std::int64_t start = nowNs();
  RegistryLook look(search, cache, start, depth);
  Found first{named.value_or(PrefixCandidate{home / ".wine", "Wine"}), {}, false};
  first.there = ::stat((first.candidate.path / "system.reg").c_str(), &first.registry) == 0;
  search.prefix = first.candidate.path;
  look.lookAtEach({first});
  const bool launchers = !named && !(search.taken && depth == SearchDepth::UntilFound);
  if (launchers) {
    std::vector<Found> others = launcherPrefixes(home, search, cache, start);
    if (first.there) {
      std::erase_if(
          others, [&](const Found& f) { return identity(f.registry) == identity(first.registry); });
    }
    look.lookAtEach(std::move(others));
  }
  // Answers for what is gone are dropped when all the launchers' prefixes were seen.
  cache.save(launchers);
  // Those of the launchers that are shown: the ones with the record and those that could not be
  // read.
  for (std::size_t i = 1; i < search.findings.size(); ++i) {
    PrefixFinding& f = search.findings[i];
    if (f.record || !f.problem.empty()) resolveLinks(f.candidate.path);
  }
  if (!search.taken) return search;
  search.prefix = search.findings[*search.taken].candidate.path;
  search.reason = reasonFor(search, named, depth);
  return search;
}

}  // namespace kvn
