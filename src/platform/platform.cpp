// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"

namespace kvn {

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace kvn
