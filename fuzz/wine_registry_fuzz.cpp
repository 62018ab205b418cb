// SPDX-License-Identifier: GPL-3.0-or-later
// The Wine registry reader on any system.reg: a value is found or not, or the file is refused
// with an Error; nothing else may happen.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "fuzz_support.h"
#include "platform/posix/wine_registry.h"
#include "platform/registry.h"
#include "temp_dir.h"

using namespace kvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test::TempDir prefix;
  {
    std::ofstream out(prefix.path() / "system.reg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The record itself, and keys the seeds hold in other spellings and value forms.
  const std::pair<std::string_view, std::string_view> lookups[] = {
      {kInstallKey, kInstallValue},
      {"\\SOFTWARE\\Maker\\Game", "DataLocation"},
      {"\\SOFTWARE\\Maker\\Game", "Blob"},
      {"\\SOFTWARE\\Maker\\Game", ""},
  };
  const WineRegistry registry(prefix.path());
  for (const auto& [key, name] : lookups) {
    std::optional<RegistryValue> value;
    try {
      value = registry.machineValue(key, name);
    } catch (const Error&) {
      continue;
    }
    if (!value) continue;
    fuzz::check(value->text.find('\0') == std::string::npos, "a text ends at its first NUL");
    const std::optional<RegistryValue> again = registry.machineValue(key, name);
    fuzz::check(again && again->type == value->type && again->text == value->text &&
                    again->key == value->key,
                "an unchanged file answers the same again");
  }
  return 0;
}
