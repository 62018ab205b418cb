// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/ascii_case.h"
#include "base/errors.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

// Windows' answers for the paths it cannot reach here.
constexpr int kPathNotFound = 3;
constexpr int kBadNetworkPath = 53;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool startsWithDrive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool isDriveRoot(std::string_view text) {
  return startsWithDrive(text) && (text.size() == 2 || isSeparator(text[2]));
}

struct DrivePath {
  char letter;
  std::string_view rest;
};

// The drive a program path lies on, read as Windows reads the kinds of paths.
DrivePath driveOf(std::string_view text) {
  const bool twoSeparators = text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]);
  if (twoSeparators && text.size() >= 4 && (text[2] == '?' || text[2] == '.') &&
      isSeparator(text[3])) {
    const std::string_view device = text.substr(4);
    if (isDriveRoot(device)) return {device[0], device.substr(2)};
    const bool network = device.size() >= 3 && equalIgnoringAsciiCase(device.substr(0, 3), "UNC") &&
                         (device.size() == 3 || isSeparator(device[3]));
    throw IoError(network ? kBadNetworkPath : kPathNotFound);
  }
  if (twoSeparators) throw IoError(kBadNetworkPath);
  if (startsWithDrive(text)) return {text[0], text.substr(2)};
  return {'C', text};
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

// The entries of `dir` whose names match `name` ignoring case. Read with getdents64 itself:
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
      if (equalIgnoringCase(entry, name)) matches.emplace_back(entry);
      unsigned short length;
      std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
      at += length;
    }
  }
  ::close(fd);
  return matches;
}

// nameInFolder, and whether the name exists: asking the file system again would double the calls
// of every open.
Component resolveComponent(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / name, ec))) return {name, true};
  const std::vector<std::string> matches = matchesIgnoringCase(dir, name);
  if (matches.empty()) return {name, false};
  return {*std::min_element(matches.begin(), matches.end()), true};
}

}  // namespace

std::string nameInFolder(const fs::path& folder, std::string_view name) {
  return resolveComponent(folder, std::string(name)).name;
}

// Wine folds each UTF-16 unit with its own case table; ICU's simple case folding is the same
// per-character mapping, kept up to date with Unicode by the library.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(a.data());
  const auto* pb = reinterpret_cast<const std::uint8_t*>(b.data());
  const auto na = static_cast<std::int32_t>(a.size());
  const auto nb = static_cast<std::int32_t>(b.size());
  std::int32_t i = 0;
  std::int32_t j = 0;
  while (i < na && j < nb) {
    const std::int32_t si = i;
    const std::int32_t sj = j;
    UChar32 ca;
    UChar32 cb;
    U8_NEXT(pa, i, na, ca);
    U8_NEXT(pb, j, nb, cb);
    if (ca < 0 || cb < 0) {
      if (a.substr(si, i - si) != b.substr(sj, j - sj)) return false;
    } else if (ca != cb &&
               u_foldCase(ca, U_FOLD_CASE_DEFAULT) != u_foldCase(cb, U_FOLD_CASE_DEFAULT)) {
      return false;
    }
  }
  return i == na && j == nb;
}

HostPathMapper::HostPathMapper(fs::path prefix) : prefix_(std::move(prefix)) {}

fs::path HostPathMapper::toHost(std::string_view text) const {
  return map(text, true);
}

fs::path HostPathMapper::toOpenPath(std::string_view text) const {
  return map(text, false);
}

HostPathMapper::OpenPath HostPathMapper::toOpenPathAndChoices(std::string_view text) const {
  OpenPath mapped;
  mapped.path = map(text, false, &mapped.caseless);
  return mapped;
}

fs::path HostPathMapper::map(std::string_view text, bool resolveDriveLink,
                             std::vector<fs::path>* caseless) const {
  // Windows takes a path as a C string: a NUL ends it. Kept in a component, it would also cut
  // the host path short at every system call, after the names past it had been matched.
  text = text.substr(0, text.find('\0'));
  const DrivePath where = driveOf(text);
  fs::path result = prefix_ / "dosdevices" / (std::string(1, asciiLower(where.letter)) + ":");
  if (resolveDriveLink) {
    std::error_code ec;
    fs::path target = fs::canonical(result, ec);
    if (!ec) result = std::move(target);
  }
  // Once a component is missing, nothing below it can exist either, so the rest stays as given.
  bool resolving = true;
  for (const std::string& part : normalisedComponents(where.rest)) {
    if (!resolving) {
      result /= part;
      continue;
    }
    const Component found = resolveComponent(result, part);
    if (caseless != nullptr && found.exists && found.name != part)
      caseless->push_back(result / part);
    result /= found.name;
    resolving = found.exists;
  }
  return result;
}

}  // namespace kvn
