#pragma once
// Read access to values below HKEY_LOCAL_MACHINE.

#include <optional>
#include <string>
#include <string_view>

namespace kvn {

struct RegistryValue {
  enum class Type { String, ExpandString, Other };
  Type type = Type::String;
  std::string text;  // the text up to its first NUL, for the two string types; UTF-8
};

class Registry {
 public:
  virtual ~Registry() = default;
  // The value `name` of key `keyPath` (for example "\\SOFTWARE\\Maker\\Game"); nothing when the key
  // cannot be opened or holds no such value.
  virtual std::optional<RegistryValue> machineValue(std::string_view keyPath,
                                                    std::string_view name) const = 0;
};

}  // namespace kvn
