/*
 * Checks the builder's list and text functions on values alone, with no window or file: copying
 * chosen actions, finding the chains between separators, checking placeholder text, scaling delays
 * and titling rows. The inputs are short action lists built by click and delay. Results are
 * compared as whole lists or exact texts, so a change of order or wording fails too. Rejected
 * input surfaces as an exception, which failureOf turns into text.
 */
#include "app/sequence_builder/chain_duplication.h"
#include "app/sequence_builder/action_rows.h"
#include "app/sequence_builder/builder_failures.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

SequenceAction click(const QString& target) {
  return {QStringLiteral("clickTarget"), target, Json::object(), std::nullopt};
}

SequenceAction delay(qint64 ms) {
  return {QStringLiteral("delay"), std::nullopt, Json{{"milliseconds", ms}}, std::nullopt};
}

// Gives an empty string when the step throws nothing, so a missing rejection fails the comparison
// with the expected message.
QString failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    return builderFailureText(std::current_exception());
  }
  return {};
}

TEST(ChainDuplicationTest, CopiesEachChainAfterADelimiterWithoutRenumbering) {
  const QList<SequenceAction> actions{click("A"), click("B"), delay(123), click("C"), click("D")};
  // Index 2, the delay, is not chosen, so A to D follow each other directly; the 123 ms delay
  // before each copy is inserted. Two copies of 1 + 4 entries make 10, while the summary below
  // counts only the 2 x 4 copied actions.
  const QList<SequenceAction> copies = buildChainCopies(actions, {{0, 1, 3, 4}, 2, {}, {}});
  const QList<SequenceAction> expected{delay(123), click("A"), click("B"), click("C"), click("D"),
                                       delay(123), click("A"), click("B"), click("C"), click("D")};
  EXPECT_EQ(copies, expected);
  EXPECT_EQ(duplicationSummary(4, 2),
            "Successfully duplicated 4 actions 2 times (8 total actions added)");
}

TEST(ChainDuplicationTest, TooLargeResultCountsTheDelimiters) {
  // 960 + 10 x (4 + 1) = 1010; the 40 copied actions alone would give 1000.
  QList<SequenceAction> actions(960, click("x"));
  EXPECT_EQ(failureOf([&] {
              buildChainCopies(actions, {{0, 1, 2, 3}, 10, {}, {}});
            }),
            "Bad state: Resulting sequence would be too large (1010 actions). Maximum "
            "recommended is 1000.");
}

TEST(ChainDuplicationTest, OverridesReachEveryCopyAndInvalidCopiesAreNamed) {
  const SequenceAction paste{"pasteToTargetSimple", QString("box9"), Json{{"text", "old"}},
                             std::nullopt};
  // Overrides are keyed by the index in the source list, so key 0 reaches the paste of both
  // copies; copies[2] is the second one.
  const QList<SequenceAction> copies =
      buildChainCopies({paste, delay(500)}, {{0, 1}, 2, {{0, "{diagnosis}"}}, {{0, ""}}});
  ASSERT_EQ(copies.size(), 4);  // ends in a delay: no delimiters
  EXPECT_EQ(copies[2].parameters.at("text"), "{diagnosis}");
  EXPECT_EQ(copies[2].targetId, QString("box9"));
  EXPECT_FALSE(copies[2].hasSkipCondition());
  EXPECT_EQ(failureOf([&] {
              buildChainCopies({paste}, {{3}, 1, {}, {}});
            }),
            "Invalid argument(s): Invalid action index: 3. Sequence has 1 actions.");
}

TEST(ChainDuplicationTest, ChainsSkipSeparators) {
  const QList<SequenceAction> actions{delay(123), click("A"), delay(223), delay(1023), click("B")};
  EXPECT_EQ(computeActionGroups(actions), (QList<QList<qsizetype>>{{1}, {4}}));
}

TEST(PlaceholderExpressionTest, Messages) {
  EXPECT_EQ(validatePlaceholderExpression("{icd[0]}"), std::nullopt);
  EXPECT_EQ(validatePlaceholderExpression(""), std::nullopt);
  EXPECT_EQ(validatePlaceholderExpression("icd"),
            QString("Invalid format. Use {placeholder} or {placeholder[0]}"));
  EXPECT_EQ(validatePlaceholderExpression("{icd} {"), QString("Mismatched braces in expression"));
}

TEST(DelayScalingTest, RoundsAndNeverLandsOnADelimiter) {
  struct Case {
    qint64 ms;
    double factor;
    qint64 expected;
  };
  // 19 x 1.2 = 22.8 rounds to 23 and moves on to 24; 28 x 0.833 = 23.3 rounds to 23 and moves down
  // to 22. A zero delay becomes 1.
  for (const Case& c :
       {Case{500, 1.5, 750}, Case{100, 0.6666666666666666, 67}, Case{5, 0.5, 3}, Case{1, 0.5, 1},
        Case{0, 2.0, 1}, Case{19, 1.2, 24}, Case{28, 0.8333333333333334, 22}}) {
    EXPECT_EQ(scaledDelayMs(c.ms, c.factor), c.expected) << c.ms << " x " << c.factor;
  }
}

TEST(ActionRowsTest, TitlesAndTargetIncrement) {
  const SequenceAction key{"sendKey", std::nullopt, Json{{"vkCode", -1}}, std::nullopt};
  EXPECT_EQ(actionTitle(key), "Send Key: Ctrl+A (Select All)");
  // 51 characters are cut to 47 plus three dots, 50 in all.
  const SequenceAction paste{"pasteToFocused", std::nullopt, Json{{"text", std::string(51, 'a')}},
                             std::nullopt};
  EXPECT_EQ(actionTitle(paste), "Paste to Focused Element: \"" + QString(47, 'a') + "...\"");
  EXPECT_EQ(incrementTrailingNumber(QString("box9")), QString("box10"));
  // The number is counted up as a value, so the leading zero goes.
  EXPECT_EQ(incrementTrailingNumber(QString("step07")), QString("step8"));
  EXPECT_EQ(incrementTrailingNumber(QString("name")), QString("name"));
  EXPECT_EQ(incrementTrailingNumber(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tirva
