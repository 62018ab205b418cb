// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program that holds the lock of a folder: a thread of its own, since on Windows the lock
// is a mutex that its owner thread may take again at once.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/folder_lock.h"

namespace kvn::test {

class LockHolder {
 public:
  // Returns once the lock is held. It is let go after `atMost`, so that a taker that waits
  // without end still lets the test end (and fail).
  explicit LockHolder(std::filesystem::path folder,
                      std::chrono::milliseconds atMost = std::chrono::seconds(20))
      : thread_([this, folder = std::move(folder), atMost] {
          const FolderLock lock(folder);
          std::unique_lock<std::mutex> hold(mutex_);
          held_ = true;
          changed_.notify_all();
          changed_.wait_for(hold, atMost, [this] { return letGo_; });
        }) {
    std::unique_lock<std::mutex> wait(mutex_);
    changed_.wait(wait, [this] { return held_; });
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Lets go of the lock; returns once it is free.
  void release() {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      letGo_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool letGo_ = false;
  std::thread thread_;
};

}  // namespace kvn::test
