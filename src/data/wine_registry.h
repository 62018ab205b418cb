#pragma once
// HKEY_LOCAL_MACHINE of a Wine prefix: its system.reg, read whole at each lookup, never written.

#include <filesystem>

#include "data/registry.h"

namespace kvn {

class WineRegistry : public Registry {
 public:
  explicit WineRegistry(std::filesystem::path prefix) : prefix_(std::move(prefix)) {}
  std::optional<RegistryValue> machineValue(std::string_view keyPath,
                                            std::string_view name) const override;

 private:
  std::filesystem::path prefix_;
};

}  // namespace kvn
