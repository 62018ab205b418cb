#include "data/host_path.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "data/ascii_case.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

bool startsWithDrive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// Windows normalisation: either slash separates, empty components merge away, "." vanishes and
// ".." drops the component before it but never climbs above the root.
std::vector<std::string> normalisedComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\\/", begin), text.size());
    const std::string_view part = text.substr(begin, end - begin);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    begin = end + 1;
  }
  return parts;
}

struct Component {
  std::string name;
  bool exists;
};

// The exact name when it exists; otherwise the first entry of `dir` (in sorted order, so that the
// choice does not depend on the directory's internal order) that matches ignoring ASCII case.
// Whether it exists comes back too: asking the file system again would double the calls of
// every open.
Component resolveComponent(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / name, ec))) return {name, true};
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (equalIgnoringAsciiCase(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return {name, false};
  return {*std::min_element(matches.begin(), matches.end()), true};
}

}  // namespace

HostPathMapper::HostPathMapper(fs::path prefix) : prefix_(std::move(prefix)) {}

fs::path HostPathMapper::toHost(std::string_view text) const {
  fs::path result("/");
  if (startsWithDrive(text)) {
    const std::string link = std::string(1, asciiLower(text[0])) + ":";
    result = prefix_ / "dosdevices" / link;
    std::error_code ec;
    fs::path target = fs::canonical(result, ec);
    if (!ec) result = std::move(target);
    text.remove_prefix(2);
  }
  // Once a component is missing, nothing below it can exist either, so the rest stays as given.
  bool resolving = true;
  for (const std::string& part : normalisedComponents(text)) {
    if (!resolving) {
      result /= part;
      continue;
    }
    const Component found = resolveComponent(result, part);
    result /= found.name;
    resolving = found.exists;
  }
  return result;
}

fs::path defaultWinePrefix() {
  if (const char* env = std::getenv("WINEPREFIX"); env != nullptr && *env != '\0') {
    std::string prefix(env);
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    return prefix;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : "";
  }
  return fs::path(home) / ".wine";
}

}  // namespace kvn
