// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which prefixes' system.reg held the installation record, remembered between runs by each
// file's stamp: a start then reads only the registries that changed since, not the hundreds of
// megabytes that the Proton prefixes of a large Steam library hold together. The file is the
// user's to delete; one that is not ours in every line is ignored whole.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/wine_registry.h"

namespace kvn {

class RecordCache {
 public:
  // Loads `file`, whose answers hold for the value `record` only (the key and the value's name).
  RecordCache(std::filesystem::path file, std::string record);

  // Whether the system.reg of `prefix` held the record when it had the stamp `stamp`; nothing
  // when that version of it is unknown.
  std::optional<bool> held(const std::filesystem::path& prefix, const FileStamp& stamp);
  void remember(const std::filesystem::path& prefix, const FileStamp& stamp, bool held);

  // The names in the launcher's folder `folder` when its stamp was `stamp` (of its device, inode
  // and time: a folder's time changes whenever an entry is added, removed or renamed in it);
  // nothing when that version of it is unknown. A warm start then costs a stat per folder, not
  // its listing.
  std::optional<std::vector<std::string>> names(const std::filesystem::path& folder,
                                                const FileStamp& stamp);
  void rememberNames(const std::filesystem::path& folder, const FileStamp& stamp,
                     std::vector<std::string> names);

  // Writes the answers back when any changed, without those of prefixes not asked about since
  // the file was loaded when `forgetOthers` (the search saw every prefix, so those are gone).
  // Does nothing when the file cannot be written: the next start then only reads more.
  void save(bool forgetOthers);

  // Larger than any cache of real homes (about a hundred bytes a prefix).
  static constexpr std::size_t kLimit = 16 * 1024 * 1024;

 private:
  struct Answer {
    FileStamp stamp;
    bool held = false;
    bool asked = false;  // about in this run
  };

  std::filesystem::path file_;
  std::string header_;
  std::unordered_map<std::string, Answer> answers_;  // by the prefix's path
  struct Listing {
    FileStamp stamp;  // without a size, which says nothing for a folder
    std::vector<std::string> names;
    bool asked = false;
  };
  std::unordered_map<std::string, Listing> listings_;  // by the folder's path
  bool changed_ = false;
};

}  // namespace kvn
