// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded wait for a folder's lock: the editor's save must not wait for ever on a holder that
// was stopped, and must not give up on one that lets go in time.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "lock_holder.h"
#include "platform/folder_lock.h"
#include "temp_dir.h"

namespace kvn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(FolderLock, ABoundedWaitTakesTheLockOnlyWhenLetGoInTime) {
  const struct {
    const char* name;
    std::optional<std::chrono::milliseconds>
        heldFor;  // by another, from before the wait; none: free
    std::chrono::milliseconds patience;
    bool taken;
  } cases[] = {
      {"free", std::nullopt, 0ms, true},
      // Ten seconds of patience: plenty for a busy machine to see the holder let go.
      {"let go during the wait", 300ms, 10s, true},
      // Held for longer than any run of this test, so that only the patience can end the wait.
      {"held throughout", 20s, 300ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const auto folder = dir.makeDir("GDATA");
    std::optional<LockHolder> other;
    if (c.heldFor) other.emplace(folder, *c.heldFor);
    const auto start = Clock::now();
    try {
      const FolderLock lock(folder, c.patience);
      EXPECT_TRUE(c.taken) << "taken while another held it";
    } catch (const FolderBusy& e) {
      EXPECT_FALSE(c.taken) << e.what();
      EXPECT_GE(Clock::now() - start, c.patience) << "gave up before the patience ran out";
      const std::string message = e.what();
      EXPECT_NE(message.find("changing the rule files in " + folder.string()), std::string::npos)
          << message;
    }
  }
}

}  // namespace
}  // namespace kvn::test
