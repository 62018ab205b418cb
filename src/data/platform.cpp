#include "data/platform.h"

#ifdef _WIN32
// shellapi.h needs windows.h before it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "data/win32_file_access.h"
#include "data/win32_registry.h"
#include "data/win32_text.h"
#else
#include "data/host_path.h"
#include "data/posix_file_access.h"
#include "data/wine_registry.h"
#endif

namespace kvn {

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32

SystemAccess systemAccess(const fs::path&) {
  return {std::make_unique<Win32Registry>(), std::make_unique<Win32FileAccess>()};
}

std::unique_ptr<FileAccess> hostFileAccess(const fs::path&) {
  return std::make_unique<Win32FileAccess>();
}

fs::path hostPathOf(const fs::path&, std::string_view text) {
  return pathFromUtf8(text);
}

fs::path defaultPrefix() {
  return {};
}

std::vector<std::string> commandLine(int, char**) {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return {};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(utf8(words[i]));
  ::LocalFree(words);
  return args;
}

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

#else

SystemAccess systemAccess(const fs::path& prefix) {
  return {std::make_unique<WineRegistry>(prefix),
          std::make_unique<PosixFileAccess>(HostPathMapper(prefix))};
}

std::unique_ptr<FileAccess> hostFileAccess(const fs::path& folder) {
  return std::make_unique<PosixFileAccess>(HostPathMapper(folder));
}

fs::path hostPathOf(const fs::path& prefix, std::string_view text) {
  return HostPathMapper(prefix).toHost(text);
}

fs::path defaultPrefix() {
  return defaultWinePrefix();
}

std::vector<std::string> commandLine(int argc, char** argv) {
  return {argv, argv + argc};
}

void useBinaryStandardStreams() {}

#endif

}  // namespace kvn
