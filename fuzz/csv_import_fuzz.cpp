// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-rules' CSV import on any text: refused with an InputError, or brought into the images
// as a mod from the images to the sheet; then the images hold every value the sheet gives.

#include <string>

#include "cli/csv_format.h"
#include "cli/field_access.h"
#include "cli/mod.h"
#include "cli/records.h"
#include "fuzz_support.h"
#include "memory_data.h"

using namespace kvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cli::Records sheet;
  try {
    sheet = cli::fromCsv(fuzz::textOf(data, size));
  } catch (const cli::InputError&) {
    return 0;
  }
  test::MemoryData memory;
  memory.randomise(1);
  const auto now = [&] { return cli::restrictedTo(cli::snapshot(memory.data, allUnits()), sheet); };
  try {
    cli::applyMod(memory.data, cli::makeMod(now(), sheet, {}), false);
  } catch (const cli::InputError&) {
    return 0;
  }
  fuzz::check(cli::differences(now(), sheet).empty(), "the images hold what the sheet says");
  return 0;
}
