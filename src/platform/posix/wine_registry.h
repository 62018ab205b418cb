// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HKEY_LOCAL_MACHINE of a Wine prefix: its system.reg, read whole, never written.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/registry.h"

namespace kvn {

// One version of a file: wineserver replaces system.reg by a rename (another inode), and an edit
// in place changes its size or its time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  static FileStamp of(const struct stat& st);
  // Whether any later change must show in the stamp, for a file stamped at the time `statNs`: a
  // change is stamped with the time of the clock's last tick, so one made within the tick of an
  // earlier change could leave time and size as they were.
  bool settledAt(std::int64_t statNs) const;
  bool operator==(const FileStamp&) const = default;
};

// system.reg is read in pieces of whole lines of this size (a longer line makes a piece grow):
// small enough to stay in the processor's cache, large enough that a registry of Wine's size
// takes a few reads.
inline constexpr std::size_t kRegistryPiece = 256 * 1024;

// The real-time clock, in nanoseconds since 1970.
std::int64_t nowNs();

class WineRegistry : public Registry {
 public:
  explicit WineRegistry(std::filesystem::path prefix) : prefix_(std::move(prefix)) {}
  // Nothing when the prefix has no system.reg. Throws Error when system.reg is there but cannot be
  // read, or is no regular file: a FIFO or a device would block the read or never end it. The
  // parts of the file that name neither view of the key are passed over unparsed, which is most
  // of a registry that lacks it. A lookup costs one stat while the file stays as it was, for any
  // WineRegistry of the process that reaches the same file; a changed file is read again.
  std::optional<RegistryValue> machineValue(std::string_view keyPath,
                                            std::string_view name) const override;

 private:
  std::filesystem::path prefix_;
};

// Says that the value `name` is in neither the key `keyPath` nor its 32-bit view, and why a value
// written a moment ago may not be in system.reg yet.
std::string missingValueText(std::string_view keyPath, std::string_view name);

}  // namespace kvn
