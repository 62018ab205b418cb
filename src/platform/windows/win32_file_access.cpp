// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/win32_file_access.h"

#include <windows.h>

#include "base/errors.h"
#include "platform/windows/win32_text.h"

namespace kvn {

namespace {

[[noreturn]] void fail() {
  throw IoError(static_cast<int>(::GetLastError()));
}

HANDLE handleOf(FileAccess::Handle h) {
  return reinterpret_cast<HANDLE>(h);
}

// The images are a few kilobytes; one call moves each of them whole.
DWORD sizeOf(std::size_t size, int shortCode) {
  if (size > MAXDWORD) throw IoError(shortCode);
  return static_cast<DWORD>(size);
}

}  // namespace

FileAccess::Handle Win32FileAccess::open(const std::string& path) {
  // Shared for reading and writing, so that a copy of the game or of this program that has the
  // file open does not stop us, nor we it.
  const bool writing = mode_ == OpenFor::ReadingAndWriting;
  const HANDLE h =
      ::CreateFileW(utf16(path).c_str(), GENERIC_READ | (writing ? GENERIC_WRITE : 0),
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail();
  // Windows refuses to open a read-only file for writing, an administrator too; Wine run by root
  // opens it, so the layer refuses it itself, as Windows would.
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD refusal = ERROR_SUCCESS;
  if (!::GetFileInformationByHandle(h, &info)) {
    refusal = ::GetLastError();
  } else if (writing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    refusal = ERROR_ACCESS_DENIED;
  }
  if (refusal != ERROR_SUCCESS) {
    ::CloseHandle(h);
    throw IoError(static_cast<int>(refusal));
  }
  return reinterpret_cast<Handle>(h);
}

void Win32FileAccess::read(Handle h, std::span<std::uint8_t> buffer) {
  // Offset 0: every transfer starts at the beginning of the file, wherever an earlier one ended.
  OVERLAPPED at{};
  DWORD got = 0;
  if (!::ReadFile(handleOf(h), buffer.data(), sizeOf(buffer.size(), 100), &got, &at)) {
    // Reading from the end of the file, as an empty file does, is a short read, not a fault.
    if (::GetLastError() != ERROR_HANDLE_EOF) fail();
    got = 0;
  }
  if (got < buffer.size()) throw IoError(100);
}

void Win32FileAccess::write(Handle h, std::span<const std::uint8_t> buffer) {
  OVERLAPPED at{};
  DWORD put = 0;
  if (!::WriteFile(handleOf(h), buffer.data(), sizeOf(buffer.size(), 101), &put, &at)) fail();
  if (put < buffer.size()) throw IoError(101);
}

void Win32FileAccess::flush(Handle h) {
  if (!::FlushFileBuffers(handleOf(h))) fail();
}

std::uint64_t Win32FileAccess::size(Handle h) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(handleOf(h), &length)) fail();
  return static_cast<std::uint64_t>(length.QuadPart);
}

void Win32FileAccess::close(Handle h) {
  if (!::CloseHandle(handleOf(h))) fail();
}

}  // namespace kvn
