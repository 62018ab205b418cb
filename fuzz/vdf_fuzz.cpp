// SPDX-License-Identifier: GPL-3.0-or-later
// The Valve-format reader on any bytes: no crash, no hang at any depth, and its two ways of
// reading a text agree.

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/printable_text.h"
#include "fuzz_support.h"
#include "platform/posix/vdf.h"

using namespace kvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  const VdfReading reading = readVdf(text);
  for (const std::string& problem : reading.problems) {
    fuzz::check(printableText(problem) == problem, "problems show printable text only");
  }
  bool refused = false;
  try {
    parseVdf(text);
  } catch (const Error&) {
    refused = true;
  }
  fuzz::check(refused == !reading.problems.empty(), "parseVdf refuses exactly a faulty text");
  const std::vector<VdfEntry> copy = reading.entries;
  fuzz::check(copy.size() == reading.entries.size(), "a copy holds every entry");
  return 0;
}
