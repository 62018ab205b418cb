// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/errors.h"
#include "platform/folder_lock.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

// A second writer of the same folder, however it spells the folder, waits until the first is done.
TEST(Win32FolderLock, ASecondHolderWaitsForTheFirst) {
  const test::TempDir dir;
  const fs::path folder = dir.makeDir("GDATA");
  const fs::path otherSpelling = dir.path() / "gdata" / "";

  auto first = std::make_unique<FolderLock>(folder);
  std::atomic<bool> taken = false;
  std::thread second([&] {
    const FolderLock lock(otherSpelling);
    taken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(taken) << "the second holder did not wait";
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
}

TEST(Win32FolderLock, AMissingFolderCannotBeLocked) {
  const test::TempDir dir;
  try {
    const FolderLock lock(dir.path() / "missing");
    ADD_FAILURE() << "locked a missing folder";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 2);
  }
}

}  // namespace
}  // namespace kvn
