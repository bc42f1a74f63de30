/*
 * Checks the conversion of automation values to a requested kind, in place. Table cases cover
 * results and failures, and a separate test shows that objects and unsupported values convert to
 * none of the three kinds it tries.
 */
#include "native/docfill/dispatch/value_coercion.h"

#include "tests/docfill/coercion_cases.h"

#include <gtest/gtest.h>

namespace docfill {
namespace test {
// Test names and failure messages show the case's name.
void PrintTo(const CoercionCase& c, std::ostream* out) {
  *out << c.name;
}
}  // namespace test

namespace {

class CoercionCaseTest : public testing::TestWithParam<test::CoercionCase> {};

TEST_P(CoercionCaseTest, ConvertsLikeThePlatformOrLeavesTheValue) {
  const test::CoercionCase& c = GetParam();
  // The case builds a new value for the test, because the coercion overwrites its argument.
  AutomationValue value = c.input();
  ASSERT_EQ(coerceValue(value, c.to), c.expectedResult);
  if (succeeded(c.expectedResult)) {
    EXPECT_TRUE(c.matches(value));
  } else {
    // A failed coercion must leave the value with the kind it came with, so a caller can still use
    // it.
    EXPECT_EQ(value.kind(), c.fromKind);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoercionCaseTest, testing::ValuesIn(test::kCoercionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValueCoercionTest, ObjectsAndUnsupportedValuesDoNotConvert) {
  for (CoercedKind kind : {CoercedKind::boolean, CoercedKind::int32, CoercedKind::text}) {
    AutomationValue object{ObjectRef()};
    EXPECT_EQ(coerceValue(object, kind), hresult::kTypeMismatch);
    AutomationValue other = AutomationValue::unsupported();
    EXPECT_EQ(coerceValue(other, kind), hresult::kTypeMismatch);
  }
}

}  // namespace
}  // namespace docfill
