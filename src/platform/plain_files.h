// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files the program keeps for itself, such as its backups: written so that they are on the disk
// before anything relies on them, and read only when they are what they claim to be, so that a
// FIFO, a device or a huge file put in their place is refused at once instead of blocking a read
// or filling the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Creates `file`, which must not exist yet, holding `bytes`, and returns once they are on the
// disk. Throws std::filesystem::filesystem_error naming the file.
void writeNewFileDurably(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Puts the folder's own entries (the names just created in it) on the disk. Throws
// std::filesystem::filesystem_error naming the folder.
void flushFolder(const std::filesystem::path& folder);

// Makes the folder `folder` in a folder that exists; false when something of that name is there
// already. Throws std::filesystem::filesystem_error naming it for any other failure.
bool makeFolder(const std::filesystem::path& folder);

// Gives `from` the name `to`, in one step, replacing a file of that name. Throws
// std::filesystem::filesystem_error naming `from`.
void renameEntry(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file `file`; one that is not there counts as removed. Throws
// std::filesystem::filesystem_error naming it.
void removeFile(const std::filesystem::path& file);

// The bytes of `file`, links followed, when it is a regular file of at most `maxBytes` bytes.
// Throws Error naming the file when it is anything else or cannot be read.
std::vector<std::uint8_t> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// What is found in place of a regular file, for the message of a refusal.
enum class NotRegular { Folder, Fifo, Device, Socket, Other };
// "a folder", "a FIFO"...; `other` for what has no name of its own.
std::string_view kindText(NotRegular kind, std::string_view other);
std::string refusalText(const std::filesystem::path& file, NotRegular kind);
std::string tooLargeText(const std::filesystem::path& file, std::uintmax_t size,
                         std::size_t maxBytes);
std::string unreadableText(const std::filesystem::path& file, const std::string& reason);

}  // namespace kvn
