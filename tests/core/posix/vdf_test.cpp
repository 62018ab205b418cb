// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/vdf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace kvn {
namespace {

// The entries as one line: key=text, key{...}; enough to see structure, escapes and order.
std::string shape(const std::vector<VdfEntry>& entries) {
  std::string out;
  for (const VdfEntry& e : entries) {
    if (!out.empty()) out += ' ';
    out += e.block ? e.key + "{" + shape(e.entries) + "}" : e.key + "=" + e.text;
  }
  return out;
}

TEST(Vdf, ReadsKeysTextsAndBlocks) {
  const struct {
    const char* label;
    const char* text;
    const char* expected;
  } cases[] = {
      {"current libraryfolders",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/a/.local/share/Steam\"\n"
       "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"512\"\n\t\t}\n\t}\n}\n",
       "libraryfolders{0{path=/home/a/.local/share/Steam apps{228980=512}}}"},
      {"older libraryfolders",
       "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
       "\t\"1\"\t\t\"/mnt/games/Steam Library\"\r\n}\r\n",
       "LibraryFolders{TimeNextStatsReport=1700000000 1=/mnt/games/Steam Library}"},
      {"escapes", R"("a" "C:\\Games\\Steam" "b" "say \"hi\"\n" "c" "\q")",
       "a=C:\\Games\\Steam b=say \"hi\"\n c=\\q"},
      {"Valve's whole escape table", R"("k\tey" "\n\t\v\b\r\f\a\\\?\'\"")",
       "k\tey=\n\t\v\b\r\f\a\\?'\""},
      {"unknown escapes stand as written", R"("a" "\x41\0\ " "b" "D:\\")", "a=\\x41\\0\\  b=D:\\"},
      {"byte order mark", "\xEF\xBB\xBF\"a\" { \"b\" \"c\" }", "a{b=c}"},
      {"conditions after keys and texts",
       "\"a\" [$WIN32]\n{\n\"b\" \"c\" [$WIN32||$POSIX]\n\"d\" \"e\" [!$X360 && $LINUX]\n"
       "\"f\" [$OSX] \"g\"\n}",
       "a{b=c d=e f=g}"},
      {"a bracket on the next line is a key", "\"a\" \"b\"\n[c] \"d\"", "a=b [c]=d"},
      {"quoted texts over lines, empty texts", "\"a\" \"one\ntwo\" \"\" \"\"", "a=one\ntwo ="},
      {"bare words end at quotes and braces", "a\"b\" c{d e}", "a=b c{d=e}"},
      {"comments and bare words", "// top\nroot { key value // why\n other{} }",
       "root{key=value other{}}"},
      {"a bare value runs to the end of its line",
       "\"lf\"\n{\n\"1\"\t/mnt/Steam Library/Gämes  \r\n\"2\" /a b // a disk\n\"3\" /c d "
       "[$LINUX]\n}",
       "lf{1=/mnt/Steam Library/Gämes 2=/a b 3=/c d}"},
      {"empty", "  \n", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(parseVdf(c.text)), c.expected) << c.label;
  }
}

TEST(Vdf, FindIgnoresCase) {
  const auto entries = parseVdf("\"x\" { \"Path\" \"/a\" \"path\" \"/b\" }");
  ASSERT_NE(entries.front().find("PATH"), nullptr);
  EXPECT_EQ(entries.front().find("PATH")->text, "/a");
  EXPECT_EQ(entries.front().find("label"), nullptr);
}

TEST(Vdf, NamesTheLineWhereTheTextStopsBeingVdf) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"\"a\"\n{\n\"b\" \"c\"\n", "not a VDF text at line 4: a block without its closing brace"},
      {"\"a\" \"b\"\n}", "not a VDF text at line 2: a closing brace without its block"},
      {"\"a\"\n\"b\" \"c", "not a VDF text at line 2: a quoted text without its end"},
      {"\"a\" { \"b\" }", "not a VDF text at line 1: the key \"b\" without a value"},
      {"{ }", "not a VDF text at line 1: a block without a key"},
  };
  for (const auto& c : cases) {
    try {
      parseVdf(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A fault costs the entry it breaks; what the file listed before it, and the blocks around it,
// stay readable.
TEST(Vdf, AFaultLosesOnlyWhatItBreaks) {
  const struct {
    const char* label;
    const char* text;
    const char* expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"cut off inside a library",
       "\"libraryfolders\"\n{\n\"0\"\n{\n\"path\" \"/a\"\n}\n\"1\"\n{\n\"path\" \"/b",
       "libraryfolders{0{path=/a} 1{}}",
       {"not a VDF text at line 9: a quoted text without its end",
        "not a VDF text at line 9: a block without its closing brace"}},
      {"closing braces missing at the end",
       "\"lf\" { \"0\" { \"path\" \"/a\" }\n\"1\" \"/b\"\n",
       "lf{0{path=/a} 1=/b}",
       {"not a VDF text at line 3: a block without its closing brace"}},
      {"a key without its text before the block's end",
       "\"a\" { \"0\" \"/a\" \"1\" } \"b\" \"c\"",
       "a{0=/a} b=c",
       {"not a VDF text at line 1: the key \"1\" without a value"}},
      {"a block without a key goes whole",
       "\"a\" \"b\"\n{ \"c\" { \"d\" \"e\" } }\n\"f\" \"g\"",
       "a=b f=g",
       {"not a VDF text at line 2: a block without a key"}},
      {"a stray closing brace",
       "\"a\" \"b\"\n}\n\"c\" { \"d\" \"e\" }",
       "a=b c{d=e}",
       {"not a VDF text at line 2: a closing brace without its block"}},
      {"a key at the very end",
       "\"a\" \"b\" \"c\"",
       "a=b",
       {"not a VDF text at line 1: the key \"c\" without a value"}},
  };
  for (const auto& c : cases) {
    const VdfReading reading = readVdf(c.text);
    EXPECT_EQ(shape(reading.entries), c.expected) << c.label;
    EXPECT_EQ(reading.problems, c.problems) << c.label;
  }
}

// Messages about a file anyone could have written reach a terminal: no control characters, no
// direction marks, no broken UTF-8 from it.
TEST(Vdf, ProblemsShowOnlyPrintableText) {
  const VdfReading reading =
      readVdf("\"a\" { \"\x1B]0;title\x07\xC2\x9B\xE2\x80\xAE\xFF gr\xC3\xBC\xC3\x9F\" }");
  EXPECT_EQ(
      reading.problems,
      std::vector<std::string>{"not a VDF text at line 1: the key "
                               "\"\\x1B]0;title\\x07\\u{009B}\\u{202E}\\xFF gr\xC3\xBC\xC3\x9F\" "
                               "without a value"});
}

// How deep the blocks go, walking down the first entry of each.
std::size_t depthOf(const std::vector<VdfEntry>& entries) {
  std::size_t depth = 0;
  for (const std::vector<VdfEntry>* level = &entries; !level->empty();
       level = &level->front().entries) {
    ++depth;
  }
  return depth;
}

// Nesting far beyond any real file is read, copied and freed without exhausting the stack,
// closed or cut off.
TEST(Vdf, ReadsAnyDepth) {
  constexpr std::size_t kDepth = 50000;
  std::string opened;
  for (std::size_t i = 0; i < kDepth; ++i) opened += "k{";
  const std::string closed = opened + std::string(kDepth, '}');

  VdfReading whole = readVdf(closed);
  EXPECT_TRUE(whole.problems.empty());
  EXPECT_EQ(depthOf(whole.entries), kDepth);
  const std::vector<VdfEntry> copy = whole.entries;
  whole.entries.clear();
  EXPECT_EQ(depthOf(copy), kDepth);
  VdfEntry assigned;
  assigned = copy.front();
  EXPECT_EQ(depthOf(assigned.entries), kDepth - 1);

  const VdfReading cut = readVdf(opened);
  EXPECT_EQ(cut.problems, std::vector<std::string>{
                              "not a VDF text at line 1: a block without its closing brace"});
  EXPECT_EQ(depthOf(cut.entries), kDepth);

  const VdfReading keyless = readVdf(std::string(kDepth, '{') + std::string(kDepth, '}') + "a b");
  EXPECT_EQ(shape(keyless.entries), "a=b");
}

// Taking a block's own child in its place: the child lives inside what the assignment frees.
TEST(Vdf, AnEntryTakesTheValueOfItsOwnChild) {
  VdfEntry tree = parseVdf("a { b { c d } }").front();
  tree = std::move(tree.entries.front());
  EXPECT_EQ(shape({tree}), "b{c=d}");
  VdfEntry copied = parseVdf("a { b { c d } }").front();
  copied = copied.entries.front();
  EXPECT_EQ(shape({copied}), "b{c=d}");
}

}  // namespace
}  // namespace kvn
