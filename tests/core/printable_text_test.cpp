// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/printable_text.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldObey) {
  const struct {
    const char* label;
    std::string_view text;
    const char* shown;
  } cases[] = {
      {"plain text and backslashes", "C:\\Games\\Steam 1.2", "C:\\Games\\Steam 1.2"},
      {"C0 controls and DEL", std::string_view("a\0b\tc\nd\x1B[2Je\x7F", 13),
       "a\\x00b\\x09c\\x0Ad\\x1B[2Je\\x7F"},
      {"printable UTF-8 of every length", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2"},
      {"C1 controls, direction and separator marks",
       "\xC2\x85\xC2\x9B|\xE2\x80\xAE|\xE2\x81\xA6|"
       "\xE2\x80\xA8|\xEF\xBB\xBF",
       "\\u{0085}\\u{009B}|\\u{202E}|\\u{2066}|\\u{2028}|\\u{FEFF}"},
      {"overlong, surrogate, too large", "\xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80",
       "\\xC0\\xAF \\xE0\\x80\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
      {"cut off and stray continuation bytes", "\xE2\x82 \x80 \xF0\x9F\x8C",
       "\\xE2\\x82 \\x80 \\xF0\\x9F\\x8C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printableText(c.text), c.shown) << c.label;
  }
}

}  // namespace
}  // namespace kvn
