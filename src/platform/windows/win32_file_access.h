// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_access.h"

namespace kvn {

// File steps through the Windows file API. Its error codes are those the program reports, so
// GetLastError goes into IoError as it is; only a short read (100) and a short write (101) have
// codes of their own. A file marked read-only is refused (5), since it is opened for writing too,
// unless the layer only reads.
class Win32FileAccess : public FileAccess {
 public:
  explicit Win32FileAccess(OpenFor mode = OpenFor::ReadingAndWriting) : mode_(mode) {}
  Handle open(const std::string& path) override;
  void read(Handle h, std::span<std::uint8_t> buffer) override;
  void write(Handle h, std::span<const std::uint8_t> buffer) override;
  void flush(Handle h) override;
  std::uint64_t size(Handle h) override;
  void close(Handle h) override;

 private:
  OpenFor mode_;
};

}  // namespace kvn
