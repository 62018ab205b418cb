#include "data/wine_registry.h"

#include <time.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/ascii_case.h"

namespace kvn {

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Registry data types as Windows numbers them.
constexpr unsigned kRegSz = 1;
constexpr unsigned kRegExpandSz = 2;
constexpr unsigned kRegBinary = 3;
constexpr unsigned kRegDword = 4;
constexpr unsigned kRegMultiSz = 7;

using Units = std::u16string;  // UTF-16 code units, as the registry stores strings
using Components = std::vector<std::string>;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isOctal(char c) {
  return c >= '0' && c <= '7';
}
unsigned hexValue(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(asciiLower(c) - 'a' + 10);
}

std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

void appendCodePoint(Units& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// One UTF-8 sequence at s[i] (a byte of 0x80 or above); a broken sequence gives U+FFFD and
// consumes a single byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned lead = byte(i);
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  constexpr std::array<char32_t, 5> kMinimum = {0, 0, 0x80, 0x800, 0x10000};
  if (length > 1 && i + length <= s.size()) {
    char32_t cp = lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      valid = valid && (byte(i + k) & 0xC0) == 0x80;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (valid && cp >= kMinimum[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
      i += length;
      return cp;
    }
  }
  ++i;
  return 0xFFFD;
}

std::string toUtf8(const Units& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// A quoted text from s[i] up to the unescaped `terminator`, which it consumes. Nothing when the
// line ends first: texts never continue onto the next line.
std::optional<Units> parseString(std::string_view s, std::size_t& i, char terminator) {
  static constexpr std::string_view kEscapeLetters = "abefnrtv";
  static constexpr std::string_view kEscapeValues = "\a\b\x1b\f\n\r\t\v";
  Units out;
  while (i < s.size()) {
    const char c = s[i];
    if (c == terminator) {
      ++i;
      return out;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      appendCodePoint(out, decodeUtf8(s, i));
      continue;
    }
    ++i;
    if (c != '\\') {
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    if (i == s.size()) break;
    const char e = s[i];
    if (static_cast<unsigned char>(e) >= 0x80) continue;  // the escape keeps the letter as it is
    ++i;
    if (const std::size_t k = kEscapeLetters.find(e); k != std::string_view::npos) {
      out.push_back(static_cast<char16_t>(kEscapeValues[k]));
    } else if (e == 'x' && i < s.size() && isHex(s[i])) {
      unsigned unit = 0;
      for (int n = 0; n < 4 && i < s.size() && isHex(s[i]); ++n)
        unit = unit * 16 + hexValue(s[i++]);
      out.push_back(static_cast<char16_t>(unit));
    } else if (isOctal(e)) {
      unsigned unit = static_cast<unsigned>(e - '0');
      for (int n = 1; n < 3 && i < s.size() && isOctal(s[i]); ++n) unit = unit * 8 + (s[i++] - '0');
      out.push_back(static_cast<char16_t>(unit));
    } else {
      out.push_back(static_cast<char16_t>(e));
    }
  }
  return std::nullopt;
}

Components splitKeyPath(std::string_view path) {
  Components parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find('\\', begin), path.size());
    if (end > begin) parts.emplace_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

bool sameKey(const Components& a, const Components& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), equalIgnoringAsciiCase);
}

RegistryValue makeValue(unsigned type, const Units& data) {
  switch (type) {
    case kRegSz:
      return {RegistryValue::Type::String, toUtf8(data)};
    case kRegExpandSz:
      return {RegistryValue::Type::ExpandString, toUtf8(data)};
    default:
      return {RegistryValue::Type::Other, {}};
  }
}

// The lines of the file, with a cursor, since hex data may continue onto following lines.
class Lines {
 public:
  explicit Lines(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
      const std::size_t end = std::min(text.find('\n', begin), text.size());
      std::string_view line = text.substr(begin, end - begin);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      begin = end + 1;
    }
  }
  bool valid() const { return at_ < lines_.size(); }
  std::string_view current() const { return lines_[at_]; }
  void advance() { ++at_; }

 private:
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

// Comma-separated hex bytes from position i of the current line; a `\` where the bytes stop
// continues them on the next line, after its leading blanks.
std::optional<std::vector<std::uint8_t>> parseHexBytes(Lines& in, std::size_t i) {
  std::vector<std::uint8_t> bytes;
  std::string_view line = in.current();
  for (;;) {
    while (i < line.size() && isHex(line[i])) {
      unsigned value = 0;
      for (; i < line.size() && isHex(line[i]); ++i) {
        value = value * 16 + hexValue(line[i]);
        if (value > 0xFF) return std::nullopt;
      }
      bytes.push_back(static_cast<std::uint8_t>(value));
      i = skipBlanks(line, i);
      if (i < line.size() && line[i] == ',') i = skipBlanks(line, i + 1);
    }
    if (i == line.size()) return bytes;
    if (line[i] != '\\') return std::nullopt;
    in.advance();
    if (!in.valid()) return std::nullopt;
    line = in.current();
    i = skipBlanks(line, 0);
  }
}

// The data after `=`: a quoted text in one of its forms, a dword, or hex bytes of a type.
std::optional<RegistryValue> parseData(Lines& in, std::size_t i) {
  struct StringForm {
    std::string_view opening;
    unsigned type;
  };
  static constexpr std::array<StringForm, 4> kStringForms = {{{"\"", kRegSz},
                                                              {"str:\"", kRegSz},
                                                              {"str(2):\"", kRegExpandSz},
                                                              {"str(7):\"", kRegMultiSz}}};
  const std::string_view line = in.current();
  const std::string_view data = line.substr(i);
  for (const StringForm& form : kStringForms) {
    if (!data.starts_with(form.opening)) continue;
    i += form.opening.size();
    const std::optional<Units> text = parseString(line, i, '"');
    if (!text) return std::nullopt;
    return makeValue(form.type, *text);
  }
  if (data.starts_with("dword:")) {
    if (data.size() == 6 || !isHex(data[6])) return std::nullopt;
    return makeValue(kRegDword, {});
  }
  unsigned type = kRegBinary;
  if (data.starts_with("hex:")) {
    i += 4;
  } else if (data.starts_with("hex(")) {
    i += 4;
    type = 0;
    const std::size_t digits = i;
    for (; i < line.size() && isHex(line[i]) && i - digits < 8; ++i)
      type = type * 16 + hexValue(line[i]);
    if (i == digits || line.substr(i, 2) != "):") return std::nullopt;
    i += 2;
  } else {
    return std::nullopt;
  }
  const auto bytes = parseHexBytes(in, i);
  if (!bytes) return std::nullopt;
  Units units;
  for (std::size_t k = 0; k + 1 < bytes->size(); k += 2) {
    units.push_back(static_cast<char16_t>((*bytes)[k] | ((*bytes)[k + 1] << 8)));
  }
  return makeValue(type, units);
}

struct NamedValue {
  std::string name;
  RegistryValue value;
};

// `"name"=data` or `@=data` starting at position i of the current line.
std::optional<NamedValue> parseValueLine(Lines& in, std::size_t i) {
  const std::string_view line = in.current();
  NamedValue result;
  if (line[i++] == '"') {
    const std::optional<Units> name = parseString(line, i, '"');
    if (!name) return std::nullopt;
    result.name = toUtf8(*name);
  }
  i = skipBlanks(line, i);
  if (i == line.size() || line[i] != '=') return std::nullopt;
  std::optional<RegistryValue> value = parseData(in, skipBlanks(line, i + 1));
  if (!value) return std::nullopt;
  result.value = std::move(*value);
  return result;
}

std::optional<std::string> readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return content;
}

// The value `name` of key `keyPath` in the text of a system.reg.
std::optional<RegistryValue> lookUp(std::string_view content, std::string_view keyPath,
                                    std::string_view name) {
  Lines in(content);
  if (!in.valid() || in.current() != kHeader) return std::nullopt;

  // The game is a 32-bit program: in a 64-bit prefix its view of Software is Wow6432Node.
  const Components plain = splitKeyPath(keyPath);
  Components redirected;
  if (!plain.empty() && equalIgnoringAsciiCase(plain.front(), "Software")) {
    redirected = plain;
    redirected.insert(redirected.begin() + 1, "Wow6432Node");
  }

  bool win64 = false;
  bool seenKey = false;
  const Components* currentKey = nullptr;
  std::optional<RegistryValue> plainValue;
  std::optional<RegistryValue> redirectedValue;
  for (in.advance(); in.valid(); in.advance()) {
    const std::string_view line = in.current();
    const std::size_t i = skipBlanks(line, 0);
    if (i == line.size()) continue;
    switch (line[i]) {
      case '[': {
        seenKey = true;
        std::size_t at = i + 1;
        const std::optional<Units> path = parseString(line, at, ']');
        currentKey = nullptr;
        if (!path) break;  // values below a broken key line belong to no key
        const Components key = splitKeyPath(toUtf8(*path));
        if (sameKey(key, plain)) currentKey = &plain;
        if (!redirected.empty() && sameKey(key, redirected)) currentKey = &redirected;
        break;
      }
      case '#': {
        if (seenKey) break;
        std::string_view option = line.substr(i);
        while (!option.empty() && isBlank(option.back())) option.remove_suffix(1);
        if (option.starts_with("#arch=")) win64 = option == "#arch=win64";
        break;
      }
      case '"':
      case '@': {
        // Parsed even outside the wanted keys so that continued hex lines are consumed.
        std::optional<NamedValue> value = parseValueLine(in, i);
        if (!value || currentKey == nullptr || !equalIgnoringAsciiCase(value->name, name)) break;
        (currentKey == &plain ? plainValue : redirectedValue) = std::move(value->value);
        break;
      }
      default:
        break;
    }
  }
  if (win64 && redirectedValue) return redirectedValue;
  return plainValue;
}

std::int64_t nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// How far a file's time may lag behind the clock: a change is stamped with the time of the last
// tick, and Linux ticks at least 100 times a second. Twice that, to be safe.
constexpr std::int64_t kStampLagNs = 20'000'000;

}  // namespace

WineRegistry::Stamp WineRegistry::Stamp::of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim)};
}

std::optional<RegistryValue> WineRegistry::machineValue(std::string_view keyPath,
                                                        std::string_view name) const {
  if (prefix_.empty()) return std::nullopt;
  const std::filesystem::path file = prefix_ / "system.reg";
  timespec before{};
  ::clock_gettime(CLOCK_REALTIME, &before);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const Stamp stamp = Stamp::of(st);
  if (stamp != stamp_) answers_.clear();
  auto key = std::pair{std::string(keyPath), std::string(name)};
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;

  const std::optional<std::string> content = readWhole(file);
  if (!content) return std::nullopt;
  std::optional<RegistryValue> value = lookUp(*content, keyPath, name);
  // Kept only when the file's time lies well before the stat: a change in place within the same
  // tick could leave time and size as they were. Read after the stat, the content is never older
  // than the stamp it is kept under.
  stamp_ = stamp;
  if (stamp.modifiedNs < nanoseconds(before) - kStampLagNs) answers_.emplace(std::move(key), value);
  return value;
}

}  // namespace kvn
