/*
 * Checks the one-line name a group of actions gets. The name comes from the text of a paste or key
 * sequence, and otherwise from the type of an action.
 */
#include "app/sequence_execution/execution_group_summary.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

SequenceAction action(const char* type, Json parameters = Json::object()) {
  return SequenceAction{QString::fromLatin1(type), std::nullopt, std::move(parameters), {}};
}

struct SummaryCase {
  const char* name;
  ActionGroup group;
  QString summary;
};

class ExecutionGroupSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ExecutionGroupSummaryTest, NamesTheGroupByItsFirstPasteOrKeySequence) {
  EXPECT_EQ(executionGroupSummary(GetParam().group), GetParam().summary);
}

// 26 letters and 4 digits make exactly 30 characters, the longest text shown whole. One more and
// the text is cut to 27 characters plus three dots, which is 30 again.
const QString k30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");

// A filled placeholder replaces the surrounding text, and the first one wins: "{findings[0]}" is
// shown and "{x}" is not. Empty braces do not count as one, so "a {} b}" stays whole. A paste
// without text keeps its label with nothing behind it.
INSTANTIATE_TEST_SUITE_P(
    Groups, ExecutionGroupSummaryTest,
    ::testing::Values(
        SummaryCase{"placeholder",
                    {action("clickTarget"),
                     action("pasteToTargetSimple", {{"text", "Befund: {findings[0]} und {x}"}})},
                    "Paste: {findings[0]}"},
        SummaryCase{"keys", {action("sendKeySequence", {{"sequence", "abc"}})}, "Send: abc"},
        SummaryCase{"exactly30",
                    {action("pasteToFocused", {{"text", k30.toStdString()}})},
                    "Paste: " + k30},
        SummaryCase{"cut31",
                    {action("pasteShiftInsert", {{"text", (k30 + u'!').toStdString()}})},
                    "Paste: " + k30.left(27) + "..."},
        SummaryCase{"braces without content",
                    {action("pasteToTargetDirect", {{"text", "a {} b}"}})},
                    "Paste: a {} b}"},
        SummaryCase{"missing text", {action("pasteToTargetWithVerify")}, "Paste: "},
        SummaryCase{
            "no paste", {action("ensureWindowFocus"), action("clickTarget")}, "ensureWindowFocus"}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Test names may hold only letters, digits and underscores, so "missing text" becomes
      // "missing_text". The cast is needed because isalnum is undefined for negative char values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace tirva
