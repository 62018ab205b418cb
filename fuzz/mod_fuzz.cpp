// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-rules' mod files on any text: refused with an InputError, or read into changes that
// write back as the same file; applied to images, a mod changes no word but those its changes
// name.

#include <algorithm>
#include <array>
#include <string>

#include "cli/field_access.h"
#include "cli/mod.h"
#include "fuzz_support.h"
#include "memory_data.h"

using namespace kvn;

namespace {

// Whether `word` of entry `entry` of `file` is one a change of the mod writes.
bool named(const cli::Mod& mod, RuleFileId file, int entry, int word) {
  return std::any_of(mod.changes.begin(), mod.changes.end(), [&](const cli::ModChange& c) {
    const auto& part = cli::partOf(*c.unit, c.item);
    if (part.file != file || c.unit->locate(c.item)->entry != entry) return false;
    return c.field >= 0 ? cli::fieldWrites(part.layout[c.field], word) : c.word == word;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cli::Mod mod;
  try {
    mod = cli::modFromJson(fuzz::textOf(data, size));
  } catch (const cli::InputError&) {
    return 0;
  }
  const std::string written = cli::modToJson(mod);
  fuzz::check(cli::modToJson(cli::modFromJson(written)) == written,
              "a mod file reads back as the changes it was written from");

  test::MemoryData memory;
  memory.randomise(1);
  std::array<std::vector<std::uint8_t>, kRuleFileCount> before;
  for (const auto& desc : kCatalogue) {
    const auto image = memory.data.file(desc.id).image();
    before[static_cast<int>(desc.id)].assign(image.begin(), image.end());
  }
  for (bool force : {false, true}) {
    try {
      cli::applyMod(memory.data, mod, force);
    } catch (const cli::InputError&) {
      return 0;
    }
  }
  for (const auto& desc : kCatalogue) {
    const auto image = memory.data.file(desc.id).image();
    const auto& was = before[static_cast<int>(desc.id)];
    for (std::size_t at = 0; at < image.size(); ++at) {
      if (image[at] == was[at]) continue;
      fuzz::check(at >= kHeaderSize, "a mod leaves the header alone");
      const std::size_t offset = at - kHeaderSize;
      const int entry = static_cast<int>(offset / desc.entrySize()) + 1;
      const int word = static_cast<int>(offset % desc.entrySize() / 4);
      fuzz::check(named(mod, desc.id, entry, word), "a mod writes only the words it names");
    }
  }
  return 0;
}
