#pragma once

#include "data/file_access.h"
#include "data/host_path.h"

namespace kvn {

// File steps on a POSIX host, with the operating system's errors mapped onto the codes the
// program reports (2 no such file, 3 bad name, 4 too many open files, 5 access denied or
// read-only, 101 disk full, anything else its own errno).
class PosixFileAccess : public FileAccess {
 public:
  explicit PosixFileAccess(HostPathMapper paths) : paths_(std::move(paths)) {}
  Handle open(const std::string& path) override;
  void read(Handle h, std::span<std::uint8_t> buffer) override;
  void write(Handle h, std::span<const std::uint8_t> buffer) override;
  void close(Handle h) override;

 private:
  HostPathMapper paths_;
};

}  // namespace kvn
