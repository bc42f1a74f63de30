// The platform's text functions must give what the library's own ones give on Linux.
#include "native/docfill/dispatch/value_coercion.h"
#include "native/docfill/text/compare_normalizer.h"
#include "native/docfill/text/utf_conversion.h"
#include "tests/docfill/coercion_cases.h"
#include "tests/docfill/normalizer_cases.h"
#include "tests/docfill/utf_conversion_cases.h"
#include "tests/docfill/windows/checks.h"

namespace docfill::wintest {

// Runs the case tables shared with the Linux tests through the same library functions, so a
// difference between the platforms shows up under the name of its case.
void checkTextFunctions(Checks& checks) {
  checks.section("comparison form (NormalizeString, LCMapStringEx)");
  for (const test::NormalizerCase& c : test::kNormalizerCases) {
    CHECK_CASE(checks, normalizeForCompare(c.input) == c.expected, c.name);
  }

  checks.section("UTF-8 and UTF-16 (MultiByteToWideChar, WideCharToMultiByte)");
  for (const test::Utf8Case& c : test::kUtf8Cases) {
    std::u16string wide;
    const bool converted = utf8ToWide(c.utf8, wide);
    // The output is compared for valid input only; for invalid input the refusal alone decides,
    // whatever is left in `wide`.
    CHECK_CASE(checks, converted == c.valid && (!c.valid || wide == c.wide), c.name);
  }
  for (const test::WideCase& c : test::kWideCases) {
    std::string utf8;
    const bool converted = wideToUtf8(c.wide, utf8);
    CHECK_CASE(checks, converted == c.valid && (!c.valid || utf8 == c.utf8), c.name);
  }

  checks.section("variant conversion (VariantChangeType)");
  for (const test::CoercionCase& c : test::kCoercionCases) {
    AutomationValue value = c.input();
    const HResult result = coerceValue(value, c.to);
    CHECK_CASE(checks, result == c.expectedResult, c.name);
    // After a success the new value has to match the case. After a failure the value must still
    // have the kind it started with, so a failed coercion may not leave it half converted.
    CHECK_CASE(checks, succeeded(result) ? c.matches(value) : value.kind() == c.fromKind, c.name);
  }
}

}  // namespace docfill::wintest
