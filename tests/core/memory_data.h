// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rule data set held in memory only, for tests of what happens to the images.

#include <random>
#include <stdexcept>

#include "base/errors.h"
#include "store/rule_data_set.h"

namespace kvn::test {

class NoRegistry : public Registry {
 public:
  std::optional<RegistryValue> machineValue(std::string_view, std::string_view) const override {
    return std::nullopt;
  }
};

class NoFiles : public FileAccess {
 public:
  Handle open(const std::string&) override { throw IoError(2); }
  void read(Handle, std::span<std::uint8_t>) override { throw IoError(100); }
  void write(Handle, std::span<const std::uint8_t>) override { throw IoError(101); }
  void flush(Handle) override { throw IoError(21); }
  std::uint64_t size(Handle) override { throw IoError(6); }
  void close(Handle) override {}
};

struct MemoryData {
  NoRegistry registry;
  NoFiles files;
  RuleDataSet data{registry, files};

  // Every image filled with random bytes, so that flags hold odd non-zero values too.
  void randomise(unsigned seed) {
    std::mt19937 gen(seed);
    for (const auto& shape : kCatalogue) {
      for (auto& b : data.file(shape.id).image()) b = static_cast<std::uint8_t>(gen());
    }
  }
};

}  // namespace kvn::test
