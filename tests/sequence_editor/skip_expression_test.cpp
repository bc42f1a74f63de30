/*
 * Runs validateSkipExpression over a table of expressions and compares the message, or its
 * absence, with the expected one. Since a row fits several kinds of mistake at times, the table
 * also fixes which message wins.
 */
#include "app/sequence_editor/skip_expression.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct SkipCase {
  const char* expression;
  bool enabled;
  // No value means that the expression is accepted.
  std::optional<QString> error;
};

class SkipExpressionTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipExpressionTest, RefusesWhatTheRunCannotEvaluate) {
  const SkipCase& c = GetParam();
  // The rows have no names, so the expression is printed to identify a failing one.
  EXPECT_EQ(validateSkipExpression(QString::fromUtf8(c.expression), c.enabled), c.error)
      << c.expression;
}

// Outer blanks are ignored, and a blank expression is an error only while skipping is enabled. An
// index runs from 0 to 3, so 3 passes and 4 does not; -1 has its own message. In "{icd]0[}" no
// bracket closes after the opening one, so it counts as missing, not as misplaced.
INSTANTIATE_TEST_SUITE_P(
    Expressions, SkipExpressionTest,
    ::testing::Values(
        SkipCase{"{icd[0]}", true, std::nullopt}, SkipCase{"  {history}  ", true, std::nullopt},
        SkipCase{"{icd[3]}", true, std::nullopt},
        SkipCase{"", true, "Please enter a placeholder expression"},
        SkipCase{"   ", false, std::nullopt},
        SkipCase{"icd", true, "Expression must be wrapped in curly braces: {placeholder}"},
        SkipCase{"{icd", true, "Expression must be wrapped in curly braces: {placeholder}"},
        SkipCase{"{}", true, "Placeholder name cannot be empty"},
        SkipCase{"{icd[4]}", true, "Array index must be between 0 and 3"},
        SkipCase{"{icd[-1]}", true, "Array index must be a positive number"},
        SkipCase{"{icd[x]}", true, "Array index must be a number"},
        SkipCase{"{icd[]}", true, "Array index cannot be empty"},
        SkipCase{"{icd[0}", true, "Invalid array notation - missing closing bracket"},
        SkipCase{"{icd]0[}", true, "Invalid array notation - missing closing bracket"},
        SkipCase{"{i]cd[0]}", true, "Invalid array notation - misplaced closing bracket"},
        SkipCase{"{[0]}", true, "Placeholder name cannot be empty"},
        SkipCase{"{a[1][2]}", true, "Only one array index is allowed per expression"},
        SkipCase{"{{x}}", true, "Nested braces are not allowed"},
        SkipCase{"{ic]d}", true, "Mismatched brackets in array notation"}));

}  // namespace
}  // namespace tirva
