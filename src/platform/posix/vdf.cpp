// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/vdf.h"

#include <optional>
#include <utility>

#include "base/ascii_case.h"
#include "base/errors.h"
#include "base/printable_text.h"

namespace kvn {

namespace {

struct Token {
  enum Kind { Word, Open, Close, End } kind;
  std::string text;
  int line = 1;
};

// Blocks are kept on a stack of their own rather than the call stack, so that a file nested
// deeper than any real one costs memory, never a crash.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    // Editors on Windows put a byte order mark before the first key.
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  VdfReading read() {
    std::vector<VdfEntry> open(1);  // the blocks not yet closed, below them the top level
    const auto closeBlock = [&] {
      VdfEntry done = std::move(open.back());
      open.pop_back();
      open.back().entries.push_back(std::move(done));
    };
    for (;;) {
      Token key = next();
      if (key.kind == Token::End) break;
      if (key.kind == Token::Close) {
        if (open.size() == 1) {
          problem(key.line, "a closing brace without its block");
        } else {
          closeBlock();
        }
        continue;
      }
      if (key.kind == Token::Open) {
        problem(key.line, "a block without a key");
        skipBlock();
        continue;
      }
      skipCondition();
      Token value = next(line_);
      if (value.kind == Token::Word || value.kind == Token::Open) {
        VdfEntry entry;
        entry.key = std::move(key.text);
        if (value.kind == Token::Open) {
          entry.block = true;
          open.push_back(std::move(entry));
        } else {
          entry.text = std::move(value.text);
          skipCondition();
          open.back().entries.push_back(std::move(entry));
        }
        continue;
      }
      // A quoted text cut off by the end has been reported already.
      if (!cutOff_) problem(key.line, "the key \"" + key.text + "\" without a value");
      pending_ = std::move(value);
    }
    // A file cut short keeps what it held up to the cut, as Steam keeps it.
    if (open.size() > 1) problem(line_, "a block without its closing brace");
    while (open.size() > 1) closeBlock();
    reading_.entries = std::move(open.front().entries);
    return std::move(reading_);
  }

 private:
  void problem(int line, const std::string& what) {
    reading_.problems.push_back("not a VDF text at line " + std::to_string(line) + ": " +
                                printableText(what));
  }

  // A block without a key names nothing that could be looked up: it goes whole.
  void skipBlock() {
    for (int depth = 1; depth > 0;) {
      const Token token = next();
      if (token.kind == Token::End) return;
      if (token.kind == Token::Open) ++depth;
      if (token.kind == Token::Close) --depth;
    }
  }

  static bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  }

  void skipSpaceAndComments() {
    while (at_ < text_.size()) {
      if (text_[at_] == '\n') ++line_;
      if (isSpace(text_[at_])) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  // A condition for the platform, "[$WIN32]" or "[!$X360 && $LINUX]", on the line of the key or
  // text before it. Which platform it names does not matter here: the entry stays.
  void skipCondition() {
    if (pending_) return;
    const std::size_t start = at_;
    const int startLine = line_;
    skipSpaceAndComments();
    if (line_ == startLine && at_ < text_.size() && text_[at_] == '[') {
      const std::size_t end = text_.find_first_of("]\n", at_);
      if (end != std::string_view::npos && text_[end] == ']') {
        at_ = end + 1;
        return;
      }
    }
    at_ = start;
    line_ = startLine;
  }

  // The next token; a bare word that starts on the line `valueLine` is a key's value, which runs
  // to the end of its line.
  Token next(int valueLine = 0) {
    if (pending_) {
      Token token = std::move(*pending_);
      pending_.reset();
      return token;
    }
    skipSpaceAndComments();
    Token token{Token::Word, {}, line_};
    if (at_ == text_.size()) {
      token.kind = Token::End;
      return token;
    }
    const char c = text_[at_];
    if (c == '{' || c == '}') {
      ++at_;
      token.kind = c == '{' ? Token::Open : Token::Close;
      return token;
    }
    if (c != '"' && token.line == valueLine) {
      // Steam writes every text quoted, but a file written by hand may hold a path with blanks
      // unquoted; Valve-format readers take it to the end of its line, without the blanks there,
      // up to a comment, a brace, a quote or a condition.
      while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r' &&
             std::string_view("{}\"").find(text_[at_]) == std::string_view::npos &&
             (text_[at_] != '[' || token.text.empty()) && text_.substr(at_, 2) != "//") {
        token.text += text_[at_++];
      }
      token.text.erase(token.text.find_last_not_of(" \t\v\f") + 1);
      return token;
    }
    if (c != '"') {
      while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' &&
             text_[at_] != '"') {
        token.text += text_[at_++];
      }
      return token;
    }
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] == '\n') ++line_;
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
        // Valve's table of escapes; any other backslash stands as written, as in the
        // unescaped Windows paths of older files.
        constexpr std::string_view escaped = "ntvbrfa\\?'\"";
        constexpr std::string_view meant = "\n\t\v\b\r\f\a\\?'\"";
        if (const auto k = escaped.find(text_[at_ + 1]); k != std::string_view::npos) {
          token.text += meant[k];
          ++at_;
          continue;
        }
      }
      token.text += text_[at_];
    }
    if (at_ == text_.size()) {
      problem(token.line, "a quoted text without its end");
      cutOff_ = true;
      token.kind = Token::End;
      return token;
    }
    ++at_;
    return token;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::optional<Token> pending_;  // a token read ahead and given back
  bool cutOff_ = false;           // the text ended inside quotes
  VdfReading reading_;
};

}  // namespace

VdfEntry::VdfEntry(const VdfEntry& other) : key(other.key), text(other.text), block(other.block) {
  std::vector<std::pair<const VdfEntry*, VdfEntry*>> toCopy{{&other, this}};
  while (!toCopy.empty()) {
    const auto [from, to] = toCopy.back();
    toCopy.pop_back();
    // Reserved in full, so that the addresses handed on stay valid.
    to->entries.reserve(from->entries.size());
    for (const VdfEntry& child : from->entries) {
      VdfEntry& copy = to->entries.emplace_back();
      copy.key = child.key;
      copy.text = child.text;
      copy.block = child.block;
      toCopy.emplace_back(&child, &copy);
    }
  }
}

VdfEntry& VdfEntry::operator=(const VdfEntry& other) {
  if (this != &other) *this = VdfEntry(other);
  return *this;
}

VdfEntry& VdfEntry::operator=(VdfEntry&& other) noexcept {
  // Taken out first: `other` may lie inside the entries that are about to go.
  std::string newKey = std::move(other.key);
  std::string newText = std::move(other.text);
  std::vector<VdfEntry> newEntries = std::move(other.entries);
  block = other.block;
  key = std::move(newKey);
  text = std::move(newText);
  entries = std::move(newEntries);
  return *this;
}

VdfEntry::~VdfEntry() {
  // Each entry is emptied of its children before it goes, so that no destructor runs deeper
  // than one level.
  std::vector<VdfEntry> doomed = std::move(entries);
  while (!doomed.empty()) {
    VdfEntry last = std::move(doomed.back());
    doomed.pop_back();
    for (VdfEntry& child : last.entries) doomed.push_back(std::move(child));
    last.entries.clear();
  }
}

const VdfEntry* VdfEntry::find(std::string_view name) const {
  for (const VdfEntry& entry : entries) {
    if (equalIgnoringAsciiCase(entry.key, name)) return &entry;
  }
  return nullptr;
}

VdfReading readVdf(std::string_view text) {
  return Reader(text).read();
}

std::vector<VdfEntry> parseVdf(std::string_view text) {
  VdfReading reading = readVdf(text);
  if (!reading.problems.empty()) throw Error(reading.problems.front());
  return std::move(reading.entries);
}

}  // namespace kvn
