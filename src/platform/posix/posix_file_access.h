// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_access.h"
#include "platform/posix/host_path.h"

namespace kvn {

// The Windows error code of a host error (errno), as Wine reports it to the programs it runs
// (ntdll's errno to NTSTATUS, then NTSTATUS to a Windows code), with the program's own meanings
// where they differ: a full disk or quota is 101 "Disk full", as a short write. An errno that
// Wine has no code for keeps its number under bit 29, which Windows leaves to applications, so
// that it never reads as one of the table's codes.
int windowsErrorCode(int err);

// File steps on a POSIX host. Only regular files are rule files; a file that nobody may write is
// refused even where the process could write it (as root), unless the layer only reads.
//
// Inside a batch the folder of the paths is opened once, and each file is opened relative to it
// under its exact name; only a name that is not there exactly takes the whole mapping again. The
// folder's descriptor is closed when the batch ends. Its mapping is kept for the next batch, as a
// path only, and only while every exact spelling that was missing where a name was matched
// ignoring case is still missing, so that a folder created under the exact name is found at once
// (one lstat, where mapping again took seven calls).
class PosixFileAccess : public FileAccess {
 public:
  // Paths are Windows paths below the Wine prefix of `paths`.
  explicit PosixFileAccess(HostPathMapper paths, OpenFor mode = OpenFor::ReadingAndWriting)
      : paths_(std::move(paths)), mode_(mode) {}
  // Paths name a file of this host folder by their last component; the folder itself is taken
  // as the system takes it (links followed before "..", a backslash an ordinary character).
  explicit PosixFileAccess(std::filesystem::path hostFolder,
                           OpenFor mode = OpenFor::ReadingAndWriting)
      : hostFolder_(std::move(hostFolder)), mode_(mode) {}
  ~PosixFileAccess() override { forgetFolder(); }
  PosixFileAccess(const PosixFileAccess&) = delete;
  PosixFileAccess& operator=(const PosixFileAccess&) = delete;

  Handle open(const std::string& path) override;
  void read(Handle h, std::span<std::uint8_t> buffer) override;
  void write(Handle h, std::span<const std::uint8_t> buffer) override;
  void flush(Handle h) override;
  std::uint64_t size(Handle h) override;
  void close(Handle h) override;
  std::string hostPath(const std::string& path) const override;
  void beginBatch() override;
  void endBatch() noexcept override;

 private:
  std::filesystem::path openPath(std::string_view path) const;
  std::filesystem::path folderPath(std::string_view text);
  // The descriptor of the folder that `text` names, opened at its first use in the batch; -1 when
  // it is no folder that can be opened.
  int folder(std::string_view text);
  int openInFolder(const std::string& path);
  int openAt(int dir, const char* path) const;
  void forgetFolder() noexcept;

  std::optional<HostPathMapper> paths_;
  std::filesystem::path hostFolder_;
  OpenFor mode_;
  bool batch_ = false;
  bool folderKnown_ = false;
  std::string folderText_;
  int folderFd_ = -1;
  struct MappedFolder {
    std::string text;
    HostPathMapper::OpenPath host;
  };
  std::optional<MappedFolder> mapped_;
};

}  // namespace kvn
