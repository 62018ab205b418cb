// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/record_cache.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

RecordCache::RecordCache(fs::path file, std::string record)
    : file_(std::move(file)), header_("korvane-editor prefix records 1 " + record + "\n") {
  const SmallFile cache = readSmallFile(file_, kLimit);
  if (!cache.text || !cache.text->starts_with(header_)) return;
  std::string_view rest = std::string_view(*cache.text).substr(header_.size());
  std::unordered_map<std::string, Answer> answers;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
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
  if (!prefix.is_absolute() || prefix.string().find('\n') != std::string::npos) return;
  Answer& a = answers_[prefix.native()];
  a.asked = true;
  if (a.stamp == stamp && a.held == held) return;
  a.stamp = stamp;
  a.held = held;
  changed_ = true;
}

void RecordCache::save(bool forgetOthers) {
  std::string text = header_;
  for (auto it = answers_.begin(); it != answers_.end();) {
    if (forgetOthers && !it->second.asked) {
      it = answers_.erase(it);
      changed_ = true;
      continue;
    }
    text += lineOf(it->first, it->second.stamp, it->second.held);
    ++it;
  }
  if (!changed_) return;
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
