// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file steps the rule data set needs, behind an interface so that each platform (and a test)
// can provide its own. Every step throws IoError at once when it fails.

#include <cstdint>
#include <span>
#include <string>

namespace kvn {

// Commands that only read open the rule files for reading alone, so that files that nobody may
// write (copied from a disc, marked read-only) can still be read, exported and checked.
enum class OpenFor : std::uint8_t { ReadingAndWriting, Reading };

class FileAccess {
 public:
  // Wide enough for a POSIX descriptor and for a Windows HANDLE.
  using Handle = std::intptr_t;
  virtual ~FileAccess() = default;

  // Opens an existing file for reading and writing (for reading only in a layer made for
  // reading); never creates it, never truncates it.
  // `path` is the program's own (Windows-style) text; the layer maps it onto the host.
  virtual Handle open(const std::string& path) = 0;
  // Reads buffer.size() bytes from offset 0 in one read. A short read leaves the bytes it got at
  // the start of the buffer and throws IoError(100).
  virtual void read(Handle h, std::span<std::uint8_t> buffer) = 0;
  // Writes the whole buffer at offset 0 in one write; a short write throws IoError(101).
  virtual void write(Handle h, std::span<const std::uint8_t> buffer) = 0;
  // Returns once what was written through `h` is on the disk, not only in the system's cache: a
  // save counts a file as written only after this.
  virtual void flush(Handle h) = 0;
  // The file's length in bytes: how a save tells that the file was replaced or cut since it was
  // read, which its first image-size bytes alone would not show.
  virtual std::uint64_t size(Handle h) = 0;
  virtual void close(Handle h) = 0;

  // The place on the host that `path` (a file or a folder) names, links followed: to show the user
  // and to tell folders apart. A layer whose paths are the host's own gives the text back.
  virtual std::string hostPath(const std::string& path) const { return path; }

  // Brackets the steps of one load or save. Inside, a layer may keep what it learned about the
  // folders of the paths it opened; at the end it lets go of all of it, descriptors included, so
  // that nothing stays open between operations.
  virtual void beginBatch() {}
  virtual void endBatch() noexcept {}

  // A batch for one scope; it ends on the way out, by an error too.
  class Batch {
   public:
    explicit Batch(FileAccess& io) : io_(io) { io_.beginBatch(); }
    ~Batch() { io_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    FileAccess& io_;
  };
};

}  // namespace kvn
