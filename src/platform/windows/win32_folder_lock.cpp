// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "platform/folder_lock.h"

namespace kvn {

namespace {

[[noreturn]] void fail() {
  throw IoError(static_cast<int>(::GetLastError()));
}

// The folder as the system names it, whatever spelling, link or drive letter led to it, upper-cased
// as Windows compares names.
std::wstring finalName(const std::filesystem::path& folder) {
  const HANDLE h =
      ::CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail();
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  if (n >= name.size()) {
    name.resize(n);
    n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  const DWORD err = ::GetLastError();
  ::CloseHandle(h);
  if (n == 0 || n >= name.size())
    throw IoError(static_cast<int>(n == 0 ? err : ERROR_BUFFER_OVERFLOW));
  name.resize(n);
  ::CharUpperBuffW(name.data(), n);
  return name;
}

// A mutex name may not hold backslashes and is at most MAX_PATH long: the folder's name goes in as
// a hash (FNV-1a, the same in every build, so that any two copies of the program meet).
std::wstring mutexName(const std::wstring& folder) {
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : folder) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  return L"Local\\korvane-rules-folder-" + std::to_wstring(hash);
}

}  // namespace

// Windows locks no folder the way flock does; a named mutex per folder does the same among those
// who take it, and the system lets go of it when its holder ends, however it ends.
// WAIT_ABANDONED: the holder ended without letting go; the lock is ours all the same.
FolderLock::FolderLock(const std::filesystem::path& folder,
                       std::optional<std::chrono::milliseconds> patience) {
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName(finalName(folder)).c_str());
  if (mutex == nullptr) fail();
  // INFINITE is the largest DWORD: a finite wait stays below it.
  const DWORD timeout = patience ? static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(
                                       patience->count(), 0, INFINITE - 1))
                                 : INFINITE;
  const DWORD waited = ::WaitForSingleObject(mutex, timeout);
  if (waited == WAIT_TIMEOUT) {
    ::CloseHandle(mutex);
    throw FolderBusy(folder);
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const DWORD err = ::GetLastError();
    ::CloseHandle(mutex);
    throw IoError(static_cast<int>(err));
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

FolderLock::~FolderLock() {
  const auto mutex = reinterpret_cast<HANDLE>(handle_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace kvn
