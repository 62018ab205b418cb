// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/record_cache.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/posix/descriptors.h"

namespace kvn {

namespace {

namespace fs = std::filesystem;

// One word of a line and the blank after it, as a number of type T; false when it is none.
template <class T>
bool takeNumber(std::string_view& line, T& value) {
  const char* end = line.data() + line.size();
  const auto [stop, error] = std::from_chars(line.data(), end, value);
  if (error != std::errc() || stop == end || *stop != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(stop - line.data()) + 1);
  return true;
}

// "<held> <device> <inode> <size> <modified ns> <prefix>": the prefix last, as it may hold blanks.
std::string lineOf(const std::string& prefix, const FileStamp& s, bool held) {
  return std::string(held ? "1" : "0") + " " + std::to_string(s.device) + " " +
         std::to_string(s.inode) + " " + std::to_string(s.size) + " " +
         std::to_string(s.modifiedNs) + " " + prefix + "\n";
}

// "d <device> <inode> <modified ns> <folder>" and a NUL before each name in it: no name holds a
// NUL or a line break, and a folder whose path holds a line break is not kept.
std::string listingLineOf(const std::string& folder, const FileStamp& s,
                          const std::vector<std::string>& names) {
  std::string line = "d " + std::to_string(s.device) + " " + std::to_string(s.inode) + " " +
                     std::to_string(s.modifiedNs) + " " + folder;
  for (const std::string& name : names) line += '\0' + name;
  return line + "\n";
}

bool keepable(const std::string& path) {
  return path.starts_with('/') && path.find('\n') == std::string::npos;
}

}  // namespace

RecordCache::RecordCache(fs::path file, std::string record)
    : file_(std::move(file)), header_("korvane-editor prefix records 1 " + record + "\n") {
  const SmallFile cache = readSmallFile(file_, kLimit);
  if (!cache.text || !cache.text->starts_with(header_)) return;
  std::string_view rest = std::string_view(*cache.text).substr(header_.size());
  std::unordered_map<std::string, Answer> answers;
  std::unordered_map<std::string, Listing> listings;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line.starts_with("d ")) {
      line.remove_prefix(2);
      Listing l;
      if (!takeNumber(line, l.stamp.device) || !takeNumber(line, l.stamp.inode) ||
          !takeNumber(line, l.stamp.modifiedNs) || !line.starts_with('/')) {
        return;
      }
      const std::size_t first = std::min(line.find('\0'), line.size());
      for (std::size_t at = first; at < line.size();) {
        const std::size_t next = std::min(line.find('\0', at + 1), line.size());
        const std::string_view name = line.substr(at + 1, next - at - 1);
        if (name.empty() || name.find('/') != std::string_view::npos) return;
        l.names.emplace_back(name);
        at = next;
      }
      listings[std::string(line.substr(0, first))] = std::move(l);
      continue;
    }
    Answer a;
    unsigned held = 2;
    if (!takeNumber(line, held) || held > 1 || !takeNumber(line, a.stamp.device) ||
        !takeNumber(line, a.stamp.inode) || !takeNumber(line, a.stamp.size) ||
        !takeNumber(line, a.stamp.modifiedNs) || a.stamp.size < 0 || !line.starts_with('/') ||
        line.find('\0') != std::string_view::npos) {
      return;
    }
    a.held = held == 1;
    answers[std::string(line)] = a;
  }
  answers_ = std::move(answers);
  listings_ = std::move(listings);
}

std::optional<bool> RecordCache::held(const fs::path& prefix, const FileStamp& stamp) {
  const auto known = answers_.find(prefix.native());
  if (known == answers_.end()) return std::nullopt;
  known->second.asked = true;
  if (!(known->second.stamp == stamp)) return std::nullopt;
  return known->second.held;
}

void RecordCache::remember(const fs::path& prefix, const FileStamp& stamp, bool held) {
  // A line break in the name would end the line early; such a prefix is read each time.
  if (!keepable(prefix.native())) return;
  Answer& a = answers_[prefix.native()];
  a.asked = true;
  if (a.stamp == stamp && a.held == held) return;
  a.stamp = stamp;
  a.held = held;
  changed_ = true;
}

std::optional<std::vector<std::string>> RecordCache::names(const fs::path& folder,
                                                           const FileStamp& stamp) {
  const auto known = listings_.find(folder.native());
  if (known == listings_.end()) return std::nullopt;
  known->second.asked = true;
  if (!(known->second.stamp == stamp)) return std::nullopt;
  return known->second.names;
}

void RecordCache::rememberNames(const fs::path& folder, const FileStamp& stamp,
                                std::vector<std::string> names) {
  if (!keepable(folder.native())) return;
  for (const std::string& name : names) {
    if (name.find('\n') != std::string::npos) return;
  }
  Listing& l = listings_[folder.native()];
  l.asked = true;
  if (l.stamp == stamp && l.names == names) return;
  l.stamp = stamp;
  l.names = std::move(names);
  changed_ = true;
}

void RecordCache::save(bool forgetOthers) {
  if (forgetOthers) {
    changed_ |= std::erase_if(answers_, [](const auto& a) { return !a.second.asked; }) > 0;
    changed_ |= std::erase_if(listings_, [](const auto& l) { return !l.second.asked; }) > 0;
  }
  // A warm start changes nothing: it writes nothing, and puts nothing together to write.
  if (!changed_) return;
  std::string text = header_;
  for (const auto& [prefix, a] : answers_) text += lineOf(prefix, a.stamp, a.held);
  for (const auto& [folder, l] : listings_) text += listingLineOf(folder, l.stamp, l.names);
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Written aside and renamed into place: a search running beside this one reads the old file
  // or the new one, never half of one.
  std::string temporary = file_.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  const bool written = writeAll(fd, text) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), file_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  changed_ = false;
}

}  // namespace kvn
