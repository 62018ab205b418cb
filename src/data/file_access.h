#pragma once
// The file steps the rule data set needs, behind an interface so that each platform (and a test)
// can provide its own. Every step throws IoError at once when it fails.

#include <cstdint>
#include <span>
#include <string>

namespace kvn {

class FileAccess {
 public:
  using Handle = int;
  virtual ~FileAccess() = default;

  // Opens an existing file for reading and writing; never creates it, never truncates it.
  // `path` is the program's own (Windows-style) text; the layer maps it onto the host.
  virtual Handle open(const std::string& path) = 0;
  // Reads buffer.size() bytes from offset 0 in one read. A short read leaves the bytes it got at
  // the start of the buffer and throws IoError(100).
  virtual void read(Handle h, std::span<std::uint8_t> buffer) = 0;
  // Writes the whole buffer at offset 0 in one write; a short write throws IoError(101).
  virtual void write(Handle h, std::span<const std::uint8_t> buffer) = 0;
  virtual void close(Handle h) = 0;
};

}  // namespace kvn
