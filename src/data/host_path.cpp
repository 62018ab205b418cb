#include "data/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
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

// The entries of `dir` whose names match `name` ignoring ASCII case. Read with getdents64 itself:
// a directory stream adds a stat and flag calls that cost as much again as the reading.
std::vector<std::string> matchesIgnoringCase(const fs::path& dir, std::string_view name) {
  std::vector<std::string> matches;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return matches;
  std::array<char, 32768> buffer;
  for (ssize_t n; (n = ::getdents64(fd, buffer.data(), buffer.size())) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const char* record = buffer.data() + at;
      const std::string_view entry(record + offsetof(dirent64, d_name));
      if (equalIgnoringAsciiCase(entry, name)) matches.emplace_back(entry);
      unsigned short length;
      std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
      at += length;
    }
  }
  ::close(fd);
  return matches;
}

// The exact name when it exists; otherwise the first entry of `dir` (in sorted order, so that the
// choice does not depend on the directory's internal order) that matches ignoring ASCII case.
// Whether it exists comes back too: asking the file system again would double the calls of
// every open.
Component resolveComponent(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / name, ec))) return {name, true};
  const std::vector<std::string> matches = matchesIgnoringCase(dir, name);
  if (matches.empty()) return {name, false};
  return {*std::min_element(matches.begin(), matches.end()), true};
}

}  // namespace

HostPathMapper::HostPathMapper(fs::path prefix) : prefix_(std::move(prefix)) {}

fs::path HostPathMapper::toHost(std::string_view text) const {
  return map(text, true);
}

fs::path HostPathMapper::toOpenPath(std::string_view text) const {
  return map(text, false);
}

fs::path HostPathMapper::map(std::string_view text, bool resolveDriveLink) const {
  fs::path result("/");
  if (startsWithDrive(text)) {
    const std::string link = std::string(1, asciiLower(text[0])) + ":";
    result = prefix_ / "dosdevices" / link;
    if (resolveDriveLink) {
      std::error_code ec;
      fs::path target = fs::canonical(result, ec);
      if (!ec) result = std::move(target);
    }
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

}  // namespace kvn
