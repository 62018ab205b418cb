#pragma once

#include <string>

#include "data/file_access.h"
#include "data/host_path.h"

namespace kvn {

// File steps on a POSIX host, with the operating system's errors mapped onto the codes the
// program reports (2 no such file, 3 bad name, 4 too many open files, 5 access denied or
// read-only, 101 disk full, anything else its own errno).
//
// Inside a batch the folder of the paths is mapped and opened once, and each file is opened
// relative to it under its exact name; only a name that is not there exactly takes the whole
// mapping again. The folder's descriptor is closed when the batch ends.
class PosixFileAccess : public FileAccess {
 public:
  explicit PosixFileAccess(HostPathMapper paths) : paths_(std::move(paths)) {}
  ~PosixFileAccess() override { forgetFolder(); }
  PosixFileAccess(const PosixFileAccess&) = delete;
  PosixFileAccess& operator=(const PosixFileAccess&) = delete;

  Handle open(const std::string& path) override;
  void read(Handle h, std::span<std::uint8_t> buffer) override;
  void write(Handle h, std::span<const std::uint8_t> buffer) override;
  void close(Handle h) override;
  std::string hostPath(const std::string& path) const override;
  void beginBatch() override;
  void endBatch() noexcept override;

 private:
  // The descriptor of the folder that `text` names, opened at its first use in the batch; -1 when
  // it is no folder that can be opened.
  int folder(std::string_view text);
  int openInFolder(const std::string& path);
  void forgetFolder() noexcept;

  HostPathMapper paths_;
  bool batch_ = false;
  bool folderKnown_ = false;
  std::string folderText_;
  int folderFd_ = -1;
};

}  // namespace kvn
