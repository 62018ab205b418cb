// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wine and the Windows file and registry names it mimics compare names ignoring case; we fold
// ASCII letters only.

#include <algorithm>
#include <string_view>

namespace kvn {

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace kvn
