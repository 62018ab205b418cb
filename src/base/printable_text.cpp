// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/printable_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace kvn {

namespace {

struct Decoded {
  char32_t code;
  std::size_t length;
};

// The UTF-8 character at the start of `text`; nothing for an overlong, surrogate or cut-off
// sequence, which a terminal might still read as something else.
std::optional<Decoded> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code, length};
}

bool hidden(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buffer[16];
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += text[at++];
      continue;
    }
    if (byte >= 0x80) {
      if (const auto decoded = decodeUtf8(text.substr(at))) {
        if (hidden(decoded->code)) {
          std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(decoded->code));
          out += buffer;
        } else {
          out += text.substr(at, decoded->length);
        }
        at += decoded->length;
        continue;
      }
    }
    std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(byte));
    out += buffer;
    ++at;
  }
  return out;
}

}  // namespace kvn
