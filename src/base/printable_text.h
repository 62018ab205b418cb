// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text taken from a file that anyone may have written, made safe to show: a terminal must not
// receive its control characters, nor a window its direction overrides.

#include <string>
#include <string_view>

namespace kvn {

// `text` with every control character (C0, DEL, C1), every direction or line-separator mark and
// every byte that is no UTF-8 written as \xNN (bytes) or \u{NNNN} (characters); printable UTF-8
// stands as it is.
std::string printableText(std::string_view text);

}  // namespace kvn
