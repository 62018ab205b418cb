// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/wine_registry.h"

// Reading system.reg and passing over every key but the one asked for; the syntax of the lines it
// keeps is decoded by wine_reg_key, wine_reg_text and wine_reg_values.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "base/ascii_case.h"
#include "base/errors.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/wine_reg_key.h"
#include "platform/posix/wine_reg_text.h"
#include "platform/posix/wine_reg_values.h"

namespace kvn {

namespace {

using winereg::Components;
using winereg::isBlank;
using winereg::Lines;
using winereg::NamedValue;
using winereg::parseValueLine;
using winereg::skipBlanks;
using winereg::splitKeyPath;
using winereg::WantedKey;

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Where the first key line at or after `from` (the start of a line) begins: a line whose first
// character after blanks is `[`. Only key lines start so; a `[` inside a line is skipped with the
// rest of that line.
std::size_t nextKeyLine(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    const void* found = std::memchr(text.data() + from, '[', text.size() - from);
    if (found == nullptr) break;
    const std::size_t bracket = static_cast<const char*>(found) - text.data();
    std::size_t start = bracket;
    while (start > from && isBlank(text[start - 1])) --start;
    if (start == from || text[start - 1] == '\n') return start;
    const void* newline = std::memchr(text.data() + bracket, '\n', text.size() - bracket);
    if (newline == nullptr) break;
    from = static_cast<const char*>(newline) - text.data() + 1;
  }
  return text.size();
}

// Whether a line of `text` ends in the key name `last` and a `]`, as the line of that key or of
// its 32-bit view does: false for most pieces of a registry, which can then be passed over
// without a look at their key lines. The key's name is ASCII, which Wine writes unescaped.
bool mentionsKeyName(std::string_view text, std::string_view last) {
  if (text.size() <= last.size()) return false;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data() + last.size() + 1; at < end;) {
    const char* bracket = static_cast<const char*>(std::memchr(at, ']', end - at));
    if (bracket == nullptr) return false;
    const char* name = bracket - last.size();
    if (name[-1] == '\\' && equalIgnoringAsciiCase(std::string_view(name, last.size()), last)) {
      return true;
    }
    at = bracket + 1;
  }
  return false;
}

[[noreturn]] void cannotRead(const std::filesystem::path& file, std::string_view why) {
  throw Error("cannot read " + file.string() + ": " + std::string(why));
}

[[noreturn]] void cannotRead(const std::filesystem::path& file, int error) {
  cannotRead(file, std::generic_category().message(error));
}

// A FIFO would block the read until someone writes to it, a device might never end it.
void requireRegularFile(const std::filesystem::path& file, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) cannotRead(file, notRegularText(st.st_mode));
}

// Reads a file through one small buffer and gives `take` its text in pieces of whole lines (the
// last piece may end without a line break), so that a registry of any size costs little memory;
// only a line longer than the buffer makes it grow. Stops early when `take` returns false. False
// when the file has gone since it was looked at.
template <class Take>
bool readInLines(const std::filesystem::path& file, Take&& take) {
  // Opened without waiting, so that a FIFO put in the file's place since the stat cannot hold it.
  const OpenedFile opened = openForReading(file);
  if (opened.error != 0) {
    if (isMissing(opened.error)) return false;
    cannotRead(file, opened.error);
  }
  requireRegularFile(file, opened.status);

  std::size_t capacity = kRegistryPiece;
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t filled = 0;
  for (;;) {
    if (filled == capacity) {
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), buffer.get(), filled);
      buffer = std::move(larger);
      capacity *= 2;
    }
    const ssize_t n = retryOnSignal(
        [&] { return ::read(opened.fd.get(), buffer.get() + filled, capacity - filled); });
    if (n < 0) cannotRead(file, errno);
    if (n == 0) {
      if (filled > 0) take(std::string_view(buffer.get(), filled));
      return true;
    }
    const char* fresh = buffer.get() + filled;
    filled += static_cast<std::size_t>(n);
    const void* lastBreak = ::memrchr(fresh, '\n', static_cast<std::size_t>(n));
    if (lastBreak == nullptr) continue;
    const std::size_t whole = static_cast<const char*>(lastBreak) - buffer.get() + 1;
    if (!take(std::string_view(buffer.get(), whole))) return true;
    std::memmove(buffer.get(), buffer.get() + whole, filled - whole);
    filled -= whole;
  }
}

// "\SOFTWARE\Maker\Game" as a 32-bit program's view of it in a 64-bit prefix:
// "\SOFTWARE\Wow6432Node\Maker\Game".
std::string redirectedKeyText(std::string_view keyPath) {
  const std::size_t first = std::min(keyPath.find_first_not_of('\\'), keyPath.size());
  const std::size_t end = std::min(keyPath.find('\\', first), keyPath.size());
  return std::string(keyPath.substr(0, end)) + "\\Wow6432Node" + std::string(keyPath.substr(end));
}

// Looks for the value `name` of key `keyPath` in the text of a system.reg, given in pieces of
// whole lines. The game is a 32-bit program: in a 64-bit prefix its view of Software is
// Wow6432Node. Only the lines of those two keys are kept and parsed; the rest is passed over from
// key line to key line, never split into lines.
class LookUp {
 public:
  LookUp(std::string_view keyPath, std::string_view name)
      : keyPath_(keyPath),
        last_(keyPath.substr(keyPath.find_last_of('\\') + 1)),
        name_(name),
        plain_(splitKeyPath(keyPath)),
        redirected_(redirect(keyPath)) {}

  // False once the text has shown that it is no registry.
  bool take(std::string_view piece) {
    Lines in(piece);
    if (!headerSeen_) {
      valid_ = in.current() == kHeader;
      headerSeen_ = true;
      if (!valid_) return false;
      in.advance();
    }
    while (in.valid() && !seenKey_) {
      const std::string_view line = in.current();
      const std::size_t i = skipBlanks(line, 0);
      if (i < line.size() && line[i] == '[') {
        keyLine(piece, in.position() + i);
      } else if (i < line.size() && line[i] == '#') {
        std::string_view option = line.substr(i);
        while (!option.empty() && isBlank(option.back())) option.remove_suffix(1);
        if (option.starts_with("#arch=")) win64_ = option == "#arch=win64";
      }
      in.advance();
    }
    // A piece holds whole lines: one that names neither key is passed over once the section of a
    // wanted key that reaches into it has ended.
    const bool wanted = mentionsKeyName(piece.substr(in.position()), last_);
    if (!wanted && current_ == nullptr) return true;
    for (std::size_t at = in.position(); at < piece.size();) {
      const std::size_t key = nextKeyLine(piece, at);
      if (current_ != nullptr) section_.append(piece.substr(at, key - at));
      if (key == piece.size()) break;
      at = keyLine(piece, skipBlanks(piece, key));
      if (!wanted) break;
    }
    return true;
  }

  std::optional<RegistryValue> result() {
    finishSection();
    if (!valid_) return std::nullopt;
    if (win64_ && redirectedValue_) {
      redirectedValue_->key = redirectedKeyText(keyPath_);
      return redirectedValue_;
    }
    if (plainValue_) plainValue_->key = keyPath_;
    return plainValue_;
  }

 private:
  static Components redirect(std::string_view keyPath) {
    Components parts = splitKeyPath(keyPath);
    if (parts.empty() || !equalIgnoringAsciiCase(parts.front(), "Software")) return {};
    parts.insert(parts.begin() + 1, "Wow6432Node");
    return parts;
  }

  // The key line whose `[` is at text[bracket]; returns where the next line starts. `#arch` comes
  // before the first key, so it is known here. A broken key line names no key.
  std::size_t keyLine(std::string_view text, std::size_t bracket) {
    finishSection();
    seenKey_ = true;
    const void* lineBreak = std::memchr(text.data() + bracket, '\n', text.size() - bracket);
    const std::size_t end =
        lineBreak != nullptr ? static_cast<const char*>(lineBreak) - text.data() : text.size();
    const std::string_view line = text.substr(0, end);
    const std::size_t close = line.find(']', bracket);
    current_ = nullptr;
    if (plain_.namedBy(line, bracket + 1, close)) {
      current_ = &plainValue_;
    } else if (win64_ && !redirected_.empty() && redirected_.namedBy(line, bracket + 1, close)) {
      current_ = &redirectedValue_;
    }
    return std::min(end + 1, text.size());
  }

  // The lines of a wanted key, whole now: values of a repeated key merge, a later one wins.
  void finishSection() {
    if (current_ == nullptr) return;
    for (Lines in(section_); in.valid(); in.advance()) {
      const std::string_view line = in.current();
      const std::size_t i = skipBlanks(line, 0);
      if (i == line.size() || (line[i] != '"' && line[i] != '@')) continue;
      std::optional<NamedValue> value = parseValueLine(in, i);
      if (value && equalIgnoringAsciiCase(value->name, name_)) *current_ = std::move(value->value);
    }
    section_.clear();
  }

  std::string keyPath_;
  std::string last_;  // the key's last name, which the line of either view ends in
  std::string name_;
  WantedKey plain_;
  WantedKey redirected_;
  bool headerSeen_ = false;
  bool valid_ = false;
  bool win64_ = false;
  bool seenKey_ = false;
  std::optional<RegistryValue> plainValue_;
  std::optional<RegistryValue> redirectedValue_;
  std::optional<RegistryValue>* current_ = nullptr;  // the value of the key whose lines these are
  std::string section_;                              // the lines of that key so far
};

std::int64_t nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

using Answers = std::map<std::pair<std::string, std::string>, std::optional<RegistryValue>>;

// The answers of every registry read in this run, by the file's device and inode, for as long as
// its stamp and its inode's change time stay: the search for the prefix and the editor that then
// opens it read the file once between them, whichever path each reaches it by. The change time,
// which no program can set, tells a new file that took a removed one's inode with the same size
// and modification time.
class KnownAnswers {
 public:
  std::optional<std::optional<RegistryValue>> find(const FileStamp& stamp, std::int64_t changedNs,
                                                   const Answers::key_type& key) {
    const std::lock_guard lock(mutex_);
    const auto file = files_.find({stamp.device, stamp.inode});
    if (file == files_.end() || file->second.stamp != stamp ||
        file->second.changedNs != changedNs) {
      return std::nullopt;
    }
    const auto known = file->second.answers.find(key);
    if (known == file->second.answers.end()) return std::nullopt;
    return known->second;
  }

  void keep(const FileStamp& stamp, std::int64_t changedNs, Answers::key_type key,
            std::optional<RegistryValue> value) {
    const std::lock_guard lock(mutex_);
    // More files than any home holds prefixes: a run that meets more starts afresh.
    if (files_.size() >= kLimit) files_.clear();
    Known& known = files_[{stamp.device, stamp.inode}];
    if (known.stamp != stamp || known.changedNs != changedNs) known = {stamp, changedNs, {}};
    known.answers.insert_or_assign(std::move(key), std::move(value));
  }

 private:
  static constexpr std::size_t kLimit = 4096;
  struct Known {
    FileStamp stamp;
    std::int64_t changedNs = 0;
    Answers answers;
  };
  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, Known> files_;
};

KnownAnswers& knownAnswers() {
  static KnownAnswers answers;
  return answers;
}

// How far a file's time may lag behind the clock: a change is stamped with the time of the last
// tick, and Linux ticks at least 100 times a second. Twice that, to be safe.
constexpr std::int64_t kStampLagNs = 20'000'000;

}  // namespace

FileStamp FileStamp::of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim)};
}

bool FileStamp::settledAt(std::int64_t statNs) const {
  return modifiedNs < statNs - kStampLagNs;
}

std::int64_t nowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

std::optional<RegistryValue> WineRegistry::machineValue(std::string_view keyPath,
                                                        std::string_view name) const {
  if (prefix_.empty()) return std::nullopt;
  const std::filesystem::path file = prefix_ / "system.reg";
  const std::int64_t before = nowNs();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (isMissing(errno)) return std::nullopt;
    cannotRead(file, errno);
  }
  requireRegularFile(file, st);
  const FileStamp stamp = FileStamp::of(st);
  auto key = std::pair{std::string(keyPath), std::string(name)};
  const std::int64_t changedNs = nanoseconds(st.st_ctim);
  if (auto known = knownAnswers().find(stamp, changedNs, key)) return std::move(*known);

  LookUp lookUp(keyPath, name);
  if (!readInLines(file, [&](std::string_view piece) { return lookUp.take(piece); })) {
    return std::nullopt;
  }
  std::optional<RegistryValue> value = lookUp.result();
  // Read after the stat, the content is never older than the stamp it is kept under.
  if (stamp.settledAt(before)) knownAnswers().keep(stamp, changedNs, std::move(key), value);
  return value;
}

std::string missingValueText(std::string_view keyPath, std::string_view name) {
  return "no value " + std::string(name) + " under " + redirectedKeyText(keyPath) + " or " +
         std::string(keyPath) +
         "; Wine writes its registry to disk some seconds after a change, so for a game installed "
         "a moment ago run `wineserver -k` or wait half a minute";
}

}  // namespace kvn
