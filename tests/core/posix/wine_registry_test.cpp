// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/wine_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "base/errors.h"
#include "demo_prefix.h"
#include "temp_dir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Type = RegistryValue::Type;

constexpr const char* kKey = "\\SOFTWARE\\Maker\\Game";

const std::string kWin32 = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Maker\\Game] 1700000000
#time=1da1747c66d0000
"DataLocation"="C:\\Games\\Game\\"
"Version"=dword:00000001
)";

const std::string kExpand = R"(WINE REGISTRY Version 2

[Software\\Maker\\Game] 1700000000
"DataLocation"=str(2):"%SystemDrive%\\Games\\Game\\"
)";

const std::string kWrongType = R"(WINE REGISTRY Version 2

[Software\\Maker\\Game] 1700000000
"DataLocation"=dword:00000001
)";

const std::string kWin64 = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Maker\\Game] 1700000000
"DataLocation"="C:\\Wrong\\"

[Software\\Wow6432Node\\maker\\GAME] 1700000000
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d
"datalocation"="C:\\Spiele\\\x00dcber Spiel\\"
"Smile"="\xd83d\xde00"
)";

// One key with the value forms and escapes that the samples above leave out.
const std::string kForms =
    "WINE REGISTRY Version 2\n\n[Software\\\\Maker\\\\Game]\n"
    R"(
#class="Something"
;"Commented"="no"
  "Indented"="yes"
"Spaced"   =   "yes"
@="default"
"Escapes"="\x41BC|\x41|\101|\"|\\|\t|\q"
"Raw"="Über"
"Nul"="abc\0def"
"Empty"=""
"EmptyStr"=str:""
"Str"=str:"text"
"Multi"=str(7):"a\0b\0"
"Binary"=hex:01,02
"Broken"="no end
"After"="still read"
"Hex2"=hex(2):25,00,53,00,\
    79,00,25,00,00,00
"Hex1"=hex(1):dc,00,62,00,3d,d8,00,de,00,00,42,00
"HexNone"=hex(0):
"BinaryNone"=hex:
"DwordNone"=hex(4):
)";

std::string withCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

RegistryValue str(std::string text) {
  return {Type::String, std::move(text)};
}
RegistryValue expand(std::string text) {
  return {Type::ExpandString, std::move(text)};
}
RegistryValue other() {
  return {Type::Other, {}};
}
RegistryValue noData() {
  return {Type::Empty, {}};
}

struct Case {
  const char* label;
  std::string file;
  std::string key;
  std::string name;
  std::optional<RegistryValue> expected;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.label;
}

class WineRegistryCases : public ::testing::TestWithParam<Case> {};

TEST_P(WineRegistryCases, FindsValue) {
  const Case& c = GetParam();
  TempDir prefix;
  prefix.write("system.reg", c.file);
  const std::optional<RegistryValue> got = WineRegistry(prefix.path()).machineValue(c.key, c.name);
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (got) {
    EXPECT_EQ(got->type, c.expected->type);
    EXPECT_EQ(got->text, c.expected->text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WineRegistryCases,
    ::testing::Values(
        Case{"Win32String", kWin32, kKey, "DataLocation", str("C:\\Games\\Game\\")},
        Case{"ValueNameIgnoresCase", kWin32, kKey, "DATALOCATION", str("C:\\Games\\Game\\")},
        Case{"DwordIsOther", kWin32, kKey, "Version", other()},
        Case{"MissingValue", kWin32, kKey, "Nothing", std::nullopt},
        Case{"MissingKey", kWin32, "\\Software\\Maker\\Other", "DataLocation", std::nullopt},
        Case{"ParentKeyHoldsNoValue", kWin32, "\\Software\\Maker", "DataLocation", std::nullopt},
        Case{"KeyWithoutLeadingBackslash", kWin32, "Software\\Maker\\Game", "DataLocation",
             str("C:\\Games\\Game\\")},
        Case{"ExpandStringStaysUnexpanded", kExpand, kKey, "DataLocation",
             expand("%SystemDrive%\\Games\\Game\\")},
        Case{"WrongType", kWrongType, kKey, "DataLocation", other()},
        Case{"Win64PrefersWow6432Node", kWin64, kKey, "DataLocation",
             str("C:\\Spiele\\\xC3\x9C"
                 "ber Spiel\\")},
        Case{"SurrogatePair", kWin64, kKey, "Smile", str("\xF0\x9F\x98\x80")},
        Case{"ContinuedHexIsOther", kWin64, kKey, "Blob", other()},
        Case{"Win64FallsBackToPlainKey",
             "WINE REGISTRY Version 2\n#arch=win64\n[Software\\\\Maker\\\\Game]\n\"A\"=\"plain\"\n",
             kKey, "A", str("plain")},
        Case{"Win64ValueMissingInWowUsesPlain",
             "WINE REGISTRY Version 2\n#arch=win64\n[Software\\\\Wow6432Node\\\\Maker\\\\Game]\n"
             "\"B\"=\"wow\"\n[Software\\\\Maker\\\\Game]\n\"A\"=\"plain\"\n",
             kKey, "A", str("plain")},
        Case{"Win32IgnoresWow6432Node",
             "WINE REGISTRY Version 2\n#arch=win32\n[Software\\\\Wow6432Node\\\\Maker\\\\Game]\n"
             "\"A\"=\"wow\"\n[Software\\\\Maker\\\\Game]\n\"A\"=\"plain\"\n",
             kKey, "A", str("plain")},
        Case{"NoArchIgnoresWow6432Node",
             "WINE REGISTRY Version 2\n[Software\\\\Wow6432Node\\\\Maker\\\\Game]\n\"A\"=\"wow\"\n",
             kKey, "A", std::nullopt},
        Case{"MergedKeyLaterValueWins",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Game] 1\n\"A\"=\"first\"\n"
             "\"B\"=\"kept\"\n[Software\\\\Other] 1\n\"A\"=\"elsewhere\"\n"
             "[software\\\\maker\\\\game] 2\n\"a\"=\"second\"\n",
             kKey, "A", str("second")},
        Case{"MergedKeyKeepsEarlierValues",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Game] 1\n\"B\"=\"kept\"\n"
             "[Software\\\\Maker\\\\Game] 2\n\"A\"=\"second\"\n",
             kKey, "B", str("kept")},
        // Key lines that name the key in another spelling than Wine's, or nearly name it.
        Case{"KeyWithEscapedLetters",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Ga\\x6d\\145] 1\n\"A\"=\"x\"\n", kKey,
             "A", str("x")},
        Case{"KeyWithEscapedSeparator",
             "WINE REGISTRY Version 2\n[Software\\x5cMaker\\\\Game] 1\n\"A\"=\"x\"\n", kKey, "A",
             str("x")},
        Case{"KeyWithExtraSeparators",
             "WINE REGISTRY Version 2\n[\\\\Software\\\\\\\\Maker\\\\Game\\\\] 1\n\"A\"=\"x\"\n",
             kKey, "A", str("x")},
        Case{"KeyWithLongerLastName",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\OldGame] 1\n\"A\"=\"x\"\n", kKey, "A",
             std::nullopt},
        Case{"KeyWithLongerFirstName",
             "WINE REGISTRY Version 2\n[MySoftware\\\\Maker\\\\Game] 1\n\"A\"=\"x\"\n", kKey, "A",
             std::nullopt},
        Case{"KeyWithEscapeBeforeLastName",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\x5cGame] 1\n\"A\"=\"x\"\n", kKey, "A",
             str("x")},
        Case{"SubkeyOfTheKey",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Game\\\\Sub] 1\n\"A\"=\"x\"\n", kKey,
             "A", std::nullopt},
        Case{"KeyLineWithoutEnd",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Game\n\"A\"=\"x\"\n", kKey, "A",
             std::nullopt},
        Case{"BracketInAValueIsNoKey",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Game] 1\n\"B\"=\"[x]\"\n"
             "\"A\"=\"after\"\n",
             kKey, "A", str("after")},
        Case{"EscapedBracketsInKey",
             "WINE REGISTRY Version 2\n[Software\\\\Maker\\\\Ga\\[me\\]] 1\n\"A\"=\"x\"\n",
             "\\Software\\Maker\\Ga[me]", "A", str("x")},
        Case{"BadHeader", "WINE REGISTRY Version 1\n" + kWin32.substr(24), kKey, "DataLocation",
             std::nullopt},
        Case{"ByteOrderMark", "\xEF\xBB\xBF" + kWin32, kKey, "DataLocation", std::nullopt},
        Case{"HeaderWithTrailingBlank", "WINE REGISTRY Version 2 \n" + kWin32.substr(24), kKey,
             "DataLocation", std::nullopt},
        Case{"EmptyFile", "", kKey, "DataLocation", std::nullopt},
        Case{"Crlf", withCrlf(kWin32), kKey, "DataLocation", str("C:\\Games\\Game\\")},
        Case{"CrlfWin64", withCrlf(kWin64), kKey, "DataLocation",
             str("C:\\Spiele\\\xC3\x9C"
                 "ber Spiel\\")},
        Case{"DefaultValue", kForms, kKey, "", str("default")},
        Case{"CommentLine", kForms, kKey, "Commented", std::nullopt},
        Case{"IndentedLine", kForms, kKey, "Indented", str("yes")},
        Case{"BlanksAroundEquals", kForms, kKey, "Spaced", str("yes")},
        Case{"Escapes", kForms, kKey, "Escapes", str("\xE4\x86\xBC|A|A|\"|\\|\t|q")},
        Case{"RawUtf8", kForms, kKey, "Raw",
             str("\xC3\x9C"
                 "ber")},
        Case{"CutAtNul", kForms, kKey, "Nul", str("abc")},
        Case{"EmptyString", kForms, kKey, "Empty", str("")},
        Case{"EmptyStrForm", kForms, kKey, "EmptyStr", str("")},
        Case{"StrForm", kForms, kKey, "Str", str("text")},
        Case{"MultiStringIsOther", kForms, kKey, "Multi", other()},
        Case{"BinaryIsOther", kForms, kKey, "Binary", other()},
        Case{"UnterminatedString", kForms, kKey, "Broken", std::nullopt},
        Case{"LineAfterBrokenLine", kForms, kKey, "After", str("still read")},
        Case{"ContinuedHex2", kForms, kKey, "Hex2", expand("%Sy%")},
        Case{"Hex1Utf16", kForms, kKey, "Hex1",
             str("\xC3\x9C"
                 "b\xF0\x9F\x98\x80")},
        // A value without data reads as the empty text, whatever its type.
        Case{"NoDataOfTypeNone", kForms, kKey, "HexNone", noData()},
        Case{"NoDataOfTypeBinary", kForms, kKey, "BinaryNone", noData()},
        Case{"NoDataOfTypeDword", kForms, kKey, "DwordNone", noData()}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST(WineRegistry, MissingFileOrPrefixGivesNothing) {
  TempDir prefix;
  EXPECT_FALSE(WineRegistry(prefix.path()).machineValue(kKey, "DataLocation"));
  EXPECT_FALSE(WineRegistry(prefix.path() / "absent").machineValue(kKey, "DataLocation"));
  EXPECT_FALSE(WineRegistry({}).machineValue(kKey, "DataLocation"));
}

TEST(WineRegistry, NamesTheKeyItReadFrom) {
  const struct {
    const std::string& file;
    const char* key;
  } cases[] = {{kWin32, "\\SOFTWARE\\Maker\\Game"},
               {kWin64, "\\SOFTWARE\\Wow6432Node\\Maker\\Game"}};
  for (const auto& c : cases) {
    TempDir prefix;
    prefix.write("system.reg", c.file);
    EXPECT_EQ(WineRegistry(prefix.path()).machineValue(kKey, "DataLocation").value().key, c.key);
  }
}

// A system.reg that is there but cannot be read is an error the user sees, never "no record";
// and nothing that is no regular file is opened for reading, so a FIFO cannot hang the program.
TEST(WineRegistry, SaysWhenSystemRegCannotBeRead) {
  const struct {
    const char* label;
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"folder", [](const fs::path& file) { fs::create_directory(file); }, "it is a folder"},
      {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       "it is a FIFO"},
      {"link to a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       "it is a device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir prefix;
    const fs::path file = prefix.path() / "system.reg";
    c.make(file);
    try {
      WineRegistry(prefix.path()).machineValue(kKey, "DataLocation");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read " + file.string() + ": " + c.why);
    }
  }
}

// Root reads any file whatever its mode, so the reader runs as another user where the test runs
// as root.
TEST(WineRegistry, SaysWhenSystemRegIsNotReadable) {
  TempDir prefix;
  const fs::path file = prefix.write("system.reg", kWin32);
  fs::permissions(prefix.path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(file, fs::perms::none);
  const auto lookUp = [&] {
    if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
    try {
      WineRegistry(prefix.path()).machineValue(kKey, "DataLocation");
    } catch (const Error& e) {
      std::cerr << e.what();
      std::_Exit(0);
    }
    std::_Exit(1);
  };
  EXPECT_EXIT(lookUp(), ::testing::ExitedWithCode(0),
              "^cannot read " + file.string() + ": Permission denied$");
}

// A registry of the size and shape that Wine writes, read through a buffer far smaller than it.
TEST(WineRegistry, FindsTheRecordInAWineSizeRegistry) {
  for (const bool win64 : {true, false}) {
    TempDir prefix;
    demo::writeDemoPrefix(
        prefix.path(), {.win64 = win64, .installFolder = "D:\\Spiele", .wineSizeRegistry = true});
    ASSERT_GT(fs::file_size(prefix.path() / "system.reg"), 1'500'000u);
    const auto got =
        WineRegistry(prefix.path()).machineValue("\\SOFTWARE\\Brelmont\\Korvane", "DataLocation");
    ASSERT_TRUE(got) << win64;
    EXPECT_EQ(got->text, "D:\\Spiele");
  }
}

TEST(WineRegistry, ReadsTheFileAgainAtEachLookup) {
  TempDir prefix;
  const WineRegistry registry(prefix.path());
  prefix.write("system.reg", kWin32);
  ASSERT_EQ(registry.machineValue(kKey, "DataLocation").value().text, "C:\\Games\\Game\\");
  prefix.write("system.reg", kExpand);
  EXPECT_EQ(registry.machineValue(kKey, "DataLocation").value().text,
            "%SystemDrive%\\Games\\Game\\");
}

// Answers are kept while the file stays as it was. Each change below shows in one thing only
// (inode, size or time), or in none when it falls within the same tick of the file system's clock
// as the first content. That content's time is set ahead of the lookups for it: a slow run could
// make a time of now look old enough to vouch for the content.
TEST(WineRegistry, SeesEveryChangeOfTheFile) {
  using Clock = fs::file_time_type::clock;
  const auto past = Clock::now() - std::chrono::hours(1);
  const auto ahead = Clock::now() + std::chrono::hours(1);
  std::string sameSize = kWin32;
  sameSize.replace(sameSize.find("C:"), 2, "D:");
  const auto rewrite = [](const TempDir& prefix, const std::string& text, auto time) {
    prefix.write("system.reg", text);
    fs::last_write_time(prefix.path() / "system.reg", time);
  };

  const struct {
    const char* label;
    fs::file_time_type firstTime;
    std::function<void(const TempDir&)> change;
    std::optional<std::string> expected;
  } cases[] = {
      {"same size, other time", past,
       [&](const TempDir& p) { rewrite(p, sameSize, past + std::chrono::seconds(1)); },
       "D:\\Games\\Game\\"},
      {"same time, other size", past, [&](const TempDir& p) { rewrite(p, kExpand, past); },
       "%SystemDrive%\\Games\\Game\\"},
      {"same size and time, replaced by a rename", past,
       [&](const TempDir& p) {
         p.write("system.reg.new", sameSize);
         fs::last_write_time(p.path() / "system.reg.new", past);
         fs::rename(p.path() / "system.reg.new", p.path() / "system.reg");
       },
       "D:\\Games\\Game\\"},
      {"same size and time in the same tick", ahead,
       [&](const TempDir& p) { rewrite(p, sameSize, ahead); }, "D:\\Games\\Game\\"},
      {"removed", past, [](const TempDir& p) { fs::remove(p.path() / "system.reg"); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir prefix;
    rewrite(prefix, kWin32, c.firstTime);
    const WineRegistry registry(prefix.path());
    ASSERT_EQ(registry.machineValue(kKey, "DataLocation").value().text, "C:\\Games\\Game\\");
    c.change(prefix);
    const std::optional<RegistryValue> got = registry.machineValue(kKey, "DataLocation");
    EXPECT_EQ(got ? std::optional(got->text) : std::nullopt, c.expected);
  }
}

// The reader passes over the pieces of a registry that name neither view of the key, unparsed:
// it must never pass over one that holds the key's line or the values after it.
TEST(WineRegistryPieces, FindsTheKeyInWhicheverPieceItLies) {
  constexpr std::size_t kPiece = kRegistryPiece;
  const std::string head = "WINE REGISTRY Version 2\n\n";
  const std::string value = "\"DataLocation\"=\"C:\\\\K\"\n";
  // Comment lines up to `at`, then the text `rest`.
  const auto after = [&](std::size_t at, const std::string& rest) {
    return head + std::string(at - head.size() - 1, ';') + "\n" + rest;
  };
  const std::string key = "[Software\\\\Brelmont\\\\Korvane] 1700000000\n";
  const struct {
    const char* label;
    std::string text;
    bool found;
  } cases[] = {
      {"the plain key", head + key + value, true},
      {"the 32-bit view",
       head + "#arch=win64\n[Software\\\\Wow6432Node\\\\Brelmont\\\\Korvane]\n" + value, true},
      {"another case", head + "[SOFTWARE\\\\BRELMONT\\\\KORVANE] 1\n" + value, true},
      {"the key's line in the second piece", after(kPiece - 10, key + value), true},
      {"the key's line in the third piece", after(2 * kPiece + 3, key + value), true},
      {"the key's line last in a piece, its value in the next",
       after(kPiece - key.size() - 1, key + value), true},
      {"a value far below the key's line, in a piece that names no key",
       head + key + std::string(kPiece, ';') + "\n" + value, true},
      {"another key after it, in a piece that names no key",
       head + key + value + std::string(kPiece, ';') +
           "\n[Software\\\\Other]\n\"DataLocation\"=\"x\"\n",
       true},
      {"no such key", head + "[Software\\\\Brelmont\\\\Other] 1\n\"Korvane\"=\"x]\"\n" + value,
       false},
      {"a longer name", head + "[Software\\\\Brelmont\\\\XKorvane] 1\n" + value, false},
      {"a name that goes on", head + "[Software\\\\Brelmont\\\\Korvanex] 1\n" + value, false},
      {"a subkey only", head + "[Software\\\\Brelmont\\\\Korvane\\\\Sub] 1\n" + value, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TempDir dir;
    dir.write("system.reg", c.text);
    const auto got =
        WineRegistry(dir.path()).machineValue("\\SOFTWARE\\Brelmont\\Korvane", "DataLocation");
    ASSERT_EQ(got.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(got->text, "C:\\K");
    }
  }
}

}  // namespace
}  // namespace kvn
