// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folder_lock.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/posix_file_access.h"
#include "rules/errors.h"

namespace kvn {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw IoError(windowsErrorCode(errno));
  if (retryOnSignal([&] { return ::flock(fd, LOCK_EX); }) != 0) {
    const int err = errno;
    ::close(fd);
    throw IoError(windowsErrorCode(err));
  }
  handle_ = fd;
}

// Closing the descriptor releases the lock.
FolderLock::~FolderLock() {
  ::close(static_cast<int>(handle_));
}

}  // namespace kvn
