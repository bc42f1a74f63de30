/*
 * Runs the shared case tables through both conversions, one parameterized test for each direction,
 * and then sends all encodable code points through both in a row. The tables pin down exact
 * results and rejections; the round trip covers the values between them.
 */
#include "native/docfill/text/utf_conversion.h"

#include "tests/docfill/utf_conversion_cases.h"

#include <gtest/gtest.h>

namespace docfill {
namespace test {
// Test names and failure messages show the case's name.
void PrintTo(const Utf8Case& c, std::ostream* out) {
  *out << c.name;
}
void PrintTo(const WideCase& c, std::ostream* out) {
  *out << c.name;
}
}  // namespace test

namespace {

class Utf8ToWideTest : public testing::TestWithParam<test::Utf8Case> {};

TEST_P(Utf8ToWideTest, ConvertsWellFormedTextAndRejectsTheRest) {
  const test::Utf8Case& c = GetParam();
  std::u16string wide;
  // The verdict is asserted first, so the text is compared only after a conversion that was meant
  // to succeed. What a rejected input leaves in the output is not checked.
  ASSERT_EQ(utf8ToWide(c.utf8, wide), c.valid);
  if (c.valid) {
    EXPECT_EQ(wide, c.wide);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToWideTest, testing::ValuesIn(test::kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

class WideToUtf8Test : public testing::TestWithParam<test::WideCase> {};

TEST_P(WideToUtf8Test, ConvertsPairedSurrogatesAndRejectsUnpairedOnes) {
  const test::WideCase& c = GetParam();
  std::string utf8;
  ASSERT_EQ(wideToUtf8(c.wide, utf8), c.valid);
  if (c.valid) {
    EXPECT_EQ(utf8, c.utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WideToUtf8Test, testing::ValuesIn(test::kWideCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtfConversionTest, EveryCodePointSurvivesTheRoundTrip) {
  std::string utf8;
  for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    // Surrogates are no characters of their own and strict UTF-8 rejects them, so a single one
    // would fail the whole string. That leaves 1,114,112 - 2,048 = 1,112,064 code points.
    if (codePoint < 0xD800 || codePoint > 0xDFFF) appendUtf8(codePoint, utf8);
  }
  std::u16string wide;
  ASSERT_TRUE(utf8ToWide(utf8, wide));
  std::string back;
  ASSERT_TRUE(wideToUtf8(wide, back));
  EXPECT_EQ(back, utf8);
}

}  // namespace
}  // namespace docfill
