// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's choices on Windows: the system's own registry and files.
#include "platform/platform.h"

// shellapi.h needs windows.h before it.
#include <windows.h>

#include <shellapi.h>

#include "platform/prefix_search.h"
#include "platform/windows/win32_file_access.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_text.h"

namespace kvn {

namespace fs = std::filesystem;

SystemAccess systemAccess(const fs::path&, OpenFor mode) {
  return {std::make_unique<Win32Registry>(), std::make_unique<Win32FileAccess>(mode)};
}

namespace {

// The rule data set asks for "\GDATA\<name>"; a folder given directly holds the files itself.
class FolderFileAccess : public FileAccess {
 public:
  FolderFileAccess(fs::path folder, OpenFor mode) : folder_(std::move(folder)), files_(mode) {}

  Handle open(const std::string& path) override { return files_.open(hostText(path)); }
  void read(Handle h, std::span<std::uint8_t> buffer) override { files_.read(h, buffer); }
  void write(Handle h, std::span<const std::uint8_t> buffer) override { files_.write(h, buffer); }
  void flush(Handle h) override { files_.flush(h); }
  std::uint64_t size(Handle h) override { return files_.size(h); }
  void close(Handle h) override { files_.close(h); }
  std::string hostPath(const std::string& path) const override { return hostText(path); }

 private:
  std::string hostText(const std::string& path) const {
    return utf8((folder_ / pathFromUtf8(path.substr(path.find_last_of("\\/") + 1))).wstring());
  }

  fs::path folder_;
  Win32FileAccess files_;
};

}  // namespace

std::unique_ptr<FileAccess> folderFileAccess(const fs::path& folder, OpenFor mode) {
  return std::make_unique<FolderFileAccess>(folder, mode);
}

fs::path hostPathOf(const fs::path&, std::string_view text) {
  return pathFromUtf8(text);
}

std::string missingRecordText(std::string_view keyPath, std::string_view name) {
  return "no value " + std::string(name) + " under HKEY_LOCAL_MACHINE" + std::string(keyPath) +
         " (the view of 32-bit programs)";
}

// Windows has no Wine prefixes to search: the system's own registry holds the record.
PrefixSearch findGamePrefix(const std::optional<fs::path>&, SearchDepth) {
  return {};
}

std::vector<std::string> commandLine(int argc, char** argv) {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(utf8(words[i]));
  ::LocalFree(words);
  return args;
}

}  // namespace kvn
