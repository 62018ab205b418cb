// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <system_error>

#include "base/errors.h"
#include "platform/plain_files.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failOn(const char* step, const fs::path& path, DWORD err) {
  throw fs::filesystem_error(step, path,
                             std::error_code(static_cast<int>(err), std::system_category()));
}

[[noreturn]] void failReading(const fs::path& file, DWORD err) {
  throw Error(unreadableText(file, std::system_category().message(static_cast<int>(err))));
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// The transfers are of a few kilobytes; a larger one goes in pieces that fit a DWORD.
DWORD pieceOf(std::size_t rest) {
  return static_cast<DWORD>(rest < MAXDWORD ? rest : MAXDWORD);
}

}  // namespace

void writeNewFileDurably(const fs::path& file, std::span<const std::uint8_t> bytes) {
  const Handle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) failOn("create", file, ::GetLastError());
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD wrote = 0;
    if (!::WriteFile(h.get(), bytes.data() + done, pieceOf(bytes.size() - done), &wrote, nullptr)) {
      failOn("write", file, ::GetLastError());
    }
    if (wrote == 0) failOn("write", file, ERROR_DISK_FULL);
    done += wrote;
  }
  if (!::FlushFileBuffers(h.get())) failOn("flush", file, ::GetLastError());
}

void flushFolder(const fs::path& folder) {
  // A folder is opened as one with backup semantics; flushing it needs write access to it.
  const Handle h(::CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) failOn("open", folder, ::GetLastError());
  // NTFS logs the names in a folder itself; file systems that cannot flush a folder say so with
  // these codes, and there is nothing more to do.
  if (!::FlushFileBuffers(h.get())) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_INVALID_FUNCTION && err != ERROR_ACCESS_DENIED) failOn("flush", folder, err);
  }
}

bool makeFolder(const fs::path& folder) {
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS) return false;
  failOn("create", folder, err);
}

void renameEntry(const fs::path& from, const fs::path& to) {
  // Written through: the new name is on the disk when the call returns. Windows replaces only a
  // file, and refuses the flag for a folder.
  const DWORD attributes = ::GetFileAttributesW(from.c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (folder ? 0 : MOVEFILE_REPLACE_EXISTING);
  if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) {
    failOn("rename", from, ::GetLastError());
  }
}

void removeFile(const fs::path& file) {
  if (!::DeleteFileW(file.c_str())) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) failOn("remove", file, err);
  }
}

std::vector<std::uint8_t> readRegularFile(const fs::path& file, std::size_t maxBytes) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failReading(file, ::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw Error(refusalText(file, NotRegular::Folder));
  }
  const Handle h(::CreateFileW(file.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) failReading(file, ::GetLastError());
  switch (::GetFileType(h.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      throw Error(refusalText(file, NotRegular::Fifo));
    case FILE_TYPE_CHAR:
      throw Error(refusalText(file, NotRegular::Device));
    default:
      throw Error(refusalText(file, NotRegular::Other));
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h.get(), &size)) failReading(file, ::GetLastError());
  const auto bytesOnDisk = static_cast<std::uintmax_t>(size.QuadPart);
  if (bytesOnDisk > maxBytes) throw Error(tooLargeText(file, bytesOnDisk, maxBytes));

  // One byte more than its size tells a file that grew since from one that did not.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bytesOnDisk) + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(h.get(), bytes.data() + done, pieceOf(bytes.size() - done), &got, nullptr)) {
      failReading(file, ::GetLastError());
    }
    if (got == 0) break;
    done += got;
  }
  if (done > bytesOnDisk) throw Error(unreadableText(file, "it grew while it was read"));
  bytes.resize(done);
  return bytes;
}

}  // namespace kvn
