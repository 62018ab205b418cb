// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_lock.h"

#include <string>

namespace kvn {

namespace {

std::string shown(const std::filesystem::path& folder) {
  // The rule files' folder comes with a separator at its end, which reads badly in a sentence.
  const auto named = folder.has_filename() ? folder : folder.parent_path();
  const auto text = named.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

FolderBusy::FolderBusy(const std::filesystem::path& folder)
    : Error("Another program is changing the rule files in " + shown(folder) +
            ". Nothing was written; try again when it has finished") {}

}  // namespace kvn
