// SPDX-License-Identifier: GPL-3.0-or-later
// Standard streams on Windows: plain bytes into files and pipes, text into a console.
#include "platform/platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/windows/win32_text.h"

namespace kvn {

namespace {

// The program's UTF-8 text into a console, through its wide-character output: a console reads
// the bytes it is given in its code page, which shows "Über" as "├£ber". A character whose bytes
// are split between two writes waits for the rest.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + kSize); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = wholeCharacters(size);
    if (whole > 0 && !write(std::string_view(pbase(), whole))) return -1;
    const std::size_t rest = size - whole;
    std::memmove(buffer_, buffer_ + whole, rest);
    setp(buffer_, buffer_ + kSize);
    pbump(static_cast<int>(rest));
    return 0;
  }

 private:
  static constexpr std::size_t kSize = 4096;

  // How many of the first `size` bytes end on a character's end: a lead byte among the last
  // three whose sequence runs past the end starts the part that waits.
  std::size_t wholeCharacters(std::size_t size) const {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
      const auto byte = static_cast<unsigned char>(buffer_[size - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? size - back : size;
    }
    return size;
  }

  bool write(std::string_view text) {
    const std::wstring wide = utf16(text);
    const wchar_t* at = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(left < 32768 ? left : 32768);
      if (!::WriteConsoleW(console_, at, chunk, &written, nullptr) || written == 0) return false;
      at += written;
      left -= written;
    }
    return true;
  }

  HANDLE console_;
  char buffer_[kSize];
};

// Gives `stream` a console buffer when the standard handle `which` is a console. The buffer is
// never freed: the streams are flushed at the very end of the program, after every static object.
void writeToConsole(std::ostream& stream, DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) {
    return;
  }
  stream.flush();
  stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void setUpStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  writeToConsole(std::cout, STD_OUTPUT_HANDLE);
  writeToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace kvn
