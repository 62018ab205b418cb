// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read access to values below HKEY_LOCAL_MACHINE.

#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// The game's installation record: the value that names its install folder.
inline constexpr std::string_view kInstallKey = "\\SOFTWARE\\Brelmont\\Korvane";
inline constexpr std::string_view kInstallValue = "DataLocation";

struct RegistryValue {
  // Empty: a value of any type that holds no data, which Windows programs read as the empty text.
  enum class Type { String, ExpandString, Other, Empty };
  Type type = Type::String;
  std::string text{};  // the text up to its first NUL, for the two string types; UTF-8
  // The key it was read from: the one asked for, or the 32-bit view of it that a 64-bit system
  // redirects a 32-bit program to (Software\Wow6432Node\...).
  std::string key{};
};

class Registry {
 public:
  virtual ~Registry() = default;
  // The value `name` of key `keyPath` (for example "\\SOFTWARE\\Maker\\Game") as a 32-bit program
  // sees it; nothing when the key cannot be opened or holds no such value. Throws Error when the
  // registry itself cannot be read.
  virtual std::optional<RegistryValue> machineValue(std::string_view keyPath,
                                                    std::string_view name) const = 0;
};

}  // namespace kvn
