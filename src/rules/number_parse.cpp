// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/number_parse.h"

#include <limits>

#include "base/errors.h"

namespace kvn {

namespace {

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;

  // Accumulate the magnitude unsigned, so that the most negative value still fits.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i], base);
    if (d < 0) return std::nullopt;
    if (magnitude > (kLimit - d) / base) return std::nullopt;
    magnitude = magnitude * base + d;
  }
  if (negative)
    return magnitude == kLimit ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
  if (magnitude == kLimit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::uint32_t fieldValue(std::string_view text, std::uint32_t previous) {
  const std::int64_t v = parseInteger(text).value_or(previous);
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) throw RangeError();
  return static_cast<std::uint32_t>(v);
}

}  // namespace kvn
