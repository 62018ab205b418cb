// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>

#include "base/errors.h"
#include "rules/number_parse.h"

namespace {

constexpr std::uint32_t kPrevious = 77;

struct Case {
  const char* text;
  std::optional<std::uint32_t> expected;  // nothing: a range error
};

class FieldValueTest : public testing::TestWithParam<Case> {};

TEST_P(FieldValueTest, ReadsTypedText) {
  const auto& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(kvn::fieldValue(c.text, kPrevious), *c.expected) << '"' << c.text << '"';
  } else {
    EXPECT_THROW(kvn::fieldValue(c.text, kPrevious), kvn::RangeError) << '"' << c.text << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldValueTest,
    testing::Values(Case{"120", 120}, Case{"0010", 10}, Case{"  12", 12}, Case{"+7", 7},
                    Case{"-0", 0}, Case{"0", 0}, Case{"$10", 16}, Case{"0x1F", 31},
                    Case{"0X1f", 31}, Case{"-$0", 0}, Case{"4294967295", 4294967295u},
                    Case{"$FFFFFFFF", 4294967295u},
                    // Not a number: the previous value stands.
                    Case{"", kPrevious}, Case{"12 ", kPrevious}, Case{"1 2", kPrevious},
                    Case{"abc", kPrevious}, Case{"\t5", kPrevious}, Case{"$", kPrevious},
                    Case{"0x", kPrevious}, Case{"-", kPrevious}, Case{"1.5", kPrevious},
                    Case{"$G", kPrevious}, Case{"--1", kPrevious},
                    Case{"9223372036854775808", kPrevious}, Case{"$8000000000000000", kPrevious},
                    // Numbers that leave the unsigned 32-bit range.
                    Case{"-1", std::nullopt}, Case{" -5", std::nullopt},
                    Case{"4294967296", std::nullopt}, Case{"9223372036854775807", std::nullopt},
                    Case{"-9223372036854775808", std::nullopt}, Case{"$100000000", std::nullopt}));

TEST(ParseInteger, CoversTheSigned64BitRangeExactly) {
  EXPECT_EQ(kvn::parseInteger("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(kvn::parseInteger("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(kvn::parseInteger("-9223372036854775809"), std::nullopt);
  EXPECT_EQ(kvn::parseInteger("$7FFFFFFFFFFFFFFF"), INT64_MAX);
}

}  // namespace
