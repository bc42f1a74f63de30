/*
 * Checks normalizeForCompare in three ways: against a shared table of inputs and expected forms,
 * by feeding each expected form back in to see that it maps to itself, and from eight threads at
 * once. The first two use the same table, so a new case there is checked for its result and for
 * stability.
 */
#include "native/docfill/text/compare_normalizer.h"

#include "tests/docfill/normalizer_cases.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace docfill {
namespace test {
// Test names and failure messages show the case's name.
void PrintTo(const NormalizerCase& c, std::ostream* out) {
  *out << c.name;
}
}  // namespace test

namespace {

class NormalizerCaseTest : public testing::TestWithParam<test::NormalizerCase> {};

TEST_P(NormalizerCaseTest, GivesTheComparisonForm) {
  EXPECT_EQ(normalizeForCompare(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalizerCaseTest, testing::ValuesIn(test::kNormalizerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareNormalizerTest, IsStable) {
  for (const test::NormalizerCase& c : test::kNormalizerCases) {
    EXPECT_EQ(normalizeForCompare(c.expected), c.expected) << c.name;
  }
}

TEST(CompareNormalizerTest, ConcurrentCallersEachGetTheirOwnForm) {
  constexpr std::size_t kCallers = 8;
  std::array<std::u16string, kCallers> inputs;
  std::array<std::u16string, kCallers> expected;
  for (std::size_t i = 0; i < kCallers; ++i) {
    // Callers differ in one digit, '0' to '7': caller 3 expects "strasse 3 grüsse". A result that
    // leaked from one thread into another would therefore not match.
    const std::u16string number(1, static_cast<char16_t>(u'0' + i));
    inputs[i] = u"  STRA\u1E9EE\t" + number + u"  Gr\u00FC\u00DFe\r\n";
    expected[i] = u"strasse " + number + u" gr\u00FCsse";
  }
  // Separate bool elements may be written by different threads without a lock, which the packed
  // bits of std::vector<bool> would not allow. They are read after the joins.
  std::array<bool, kCallers> allMatched{};
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      bool matched = true;
      for (int round = 0; round < 2000; ++round)
        matched &= normalizeForCompare(inputs[i]) == expected[i];
      allMatched[i] = matched;
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (std::size_t i = 0; i < kCallers; ++i) EXPECT_TRUE(allMatched[i]) << "caller " << i;
}

}  // namespace
}  // namespace docfill
