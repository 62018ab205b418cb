// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of system.reg as Wine writes them: quoted, with C-like escapes, UTF-8 beyond ASCII,
// and UTF-16 inside, as the registry stores strings. Key lines and value lines both use them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_case.h"

namespace kvn::winereg {

using Units = std::u16string;  // UTF-16 code units, as the registry stores strings

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

inline bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isOctal(char c) {
  return c >= '0' && c <= '7';
}

inline unsigned hexValue(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(asciiLower(c) - 'a' + 10);
}

inline std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

// Gives `take` the UTF-16 units of `cp`; false as soon as it refuses one.
template <class Take>
bool takeCodePoint(char32_t cp, Take& take) {
  if (cp < 0x10000) return take(static_cast<char16_t>(cp));
  cp -= 0x10000;
  return take(static_cast<char16_t>(0xD800 + (cp >> 10))) &&
         take(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// One UTF-8 sequence at s[i] (a byte of 0x80 or above); a broken sequence gives U+FFFD and
// consumes a single byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i);

std::string toUtf8(const Units& units);

enum class Walk { Ended, Broken, Stopped };

// Feeds the UTF-16 units of a quoted text from s[i] to `take`, up to the unescaped `terminator`,
// which it consumes, and stops early when `take` returns false. Broken when the line ends first:
// texts never continue onto the next line.
template <class Take>
Walk walkString(std::string_view s, std::size_t& i, char terminator, Take&& take) {
  static constexpr std::string_view kEscapeLetters = "abefnrtv";
  static constexpr std::string_view kEscapeValues = "\a\b\x1b\f\n\r\t\v";
  while (i < s.size()) {
    const char c = s[i];
    if (c == terminator) {
      ++i;
      return Walk::Ended;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (!takeCodePoint(decodeUtf8(s, i), take)) return Walk::Stopped;
      continue;
    }
    ++i;
    char16_t unit = static_cast<char16_t>(c);
    if (c == '\\') {
      if (i == s.size()) break;
      const char e = s[i];
      if (static_cast<unsigned char>(e) >= 0x80) continue;  // the escape keeps the letter as it is
      ++i;
      unit = static_cast<char16_t>(e);
      if (const std::size_t k = kEscapeLetters.find(e); k != std::string_view::npos) {
        unit = static_cast<char16_t>(kEscapeValues[k]);
      } else if (e == 'x' && i < s.size() && isHex(s[i])) {
        unsigned value = 0;
        for (int n = 0; n < 4 && i < s.size() && isHex(s[i]); ++n)
          value = value * 16 + hexValue(s[i++]);
        unit = static_cast<char16_t>(value);
      } else if (isOctal(e)) {
        unsigned value = static_cast<unsigned>(e - '0');
        for (int n = 1; n < 3 && i < s.size() && isOctal(s[i]); ++n)
          value = value * 8 + static_cast<unsigned>(s[i++] - '0');
        unit = static_cast<char16_t>(value);
      }
    }
    if (!take(unit)) return Walk::Stopped;
  }
  return Walk::Broken;
}

// A quoted text from s[i] up to the unescaped `terminator`, which it consumes.
std::optional<Units> parseString(std::string_view s, std::size_t& i, char terminator);

}  // namespace kvn::winereg
