// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/errors.h"
#include "platform/folder_lock.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/posix_file_access.h"

namespace kvn {

FolderLock::FolderLock(const std::filesystem::path& folder,
                       std::optional<std::chrono::milliseconds> patience) {
  using Clock = std::chrono::steady_clock;
  // flock waits without a time limit or not at all: a bounded wait asks again and again.
  constexpr std::chrono::milliseconds kRetry(20);
  const int fd =
      retryOnSignal([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) throw IoError(windowsErrorCode(errno));
  const auto deadline = Clock::now() + patience.value_or(std::chrono::milliseconds(0));
  for (;;) {
    if (::flock(fd, patience ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    if (err == EWOULDBLOCK && patience) {
      const auto now = Clock::now();
      if (now < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetry, deadline - now));
        continue;
      }
      ::close(fd);
      throw FolderBusy(folder);
    }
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
