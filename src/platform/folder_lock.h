// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exclusive lock on a folder, held from a read of the rule files to the write that follows it:
// each writer writes back the whole images it read, so two of them interleaving would lose one's
// change. Advisory: it holds back only those who take it too.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/errors.h"

namespace kvn {

// Another kept the folder's lock for longer than the taker would wait. The taker has written
// nothing yet: it takes the lock before it reads what it will write.
class FolderBusy : public Error {
 public:
  explicit FolderBusy(const std::filesystem::path& folder);
};

class FolderLock {
 public:
  // Waits while another holds the lock: without end when `patience` is empty, else at most about
  // `patience`, then throws FolderBusy. Throws IoError when the folder cannot be opened or locked.
  explicit FolderLock(const std::filesystem::path& folder,
                      std::optional<std::chrono::milliseconds> patience = std::nullopt);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::intptr_t handle_;
};

}  // namespace kvn
