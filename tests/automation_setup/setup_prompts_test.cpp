/*
 * Checks how SetupPrompts turns questions into signals and answers into finished tasks. Asking
 * starts a coroutine and signals the question at once if none is open; otherwise it queues until
 * the open one is answered. Text answers are matched by kind, then normalised to trimmed text or
 * nullopt. Cancelling ends the shown and the waiting questions within the same call.
 */
#include "app/automation_setup/setup_prompts.h"

#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

struct TextAnswer {
  const char* name;
  QVariant answer;
  std::optional<QString> expected;
};

class SetupPromptTextTest : public testing::TestWithParam<TextAnswer> {};

TEST_P(SetupPromptTextTest, AnswersTheTrimmedTextOrNone) {
  // No wait stands between asking and the signal count below, so askText must emit textRequested
  // before it returns its task.
  SetupPrompts prompts(nullptr);
  QSignalSpy requested(&prompts, &SetupPrompts::textRequested);
  QCoro::Task<std::optional<QString>> asking = prompts.askText(QStringLiteral("targetName"));
  ASSERT_EQ(requested.size(), 1);
  EXPECT_EQ(requested.first().first().toString(), "targetName");

  prompts.answerText(QStringLiteral("targetName"), GetParam().answer);

  EXPECT_EQ(runTask(std::move(asking)), GetParam().expected);
}

// QVariant(7) would convert to the text "7", so the notText case shows that the answer's type
// counts, not whether it converts. The names become parts of test names and must stay
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Answers, SetupPromptTextTest,
                         testing::Values(TextAnswer{"text", QStringLiteral("  Befund "),
                                                    QStringLiteral("Befund")},
                                         TextAnswer{"blank", QStringLiteral("   "), std::nullopt},
                                         TextAnswer{"cancel", QVariant(), std::nullopt},
                                         TextAnswer{"notText", QVariant(7), std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

const ConfirmationRequest kDeleteQuestion{QStringLiteral("Delete Target"), QStringLiteral("Sure?"),
                                          QStringLiteral("Cancel"), QStringLiteral("Delete")};

// One question at a time: the next is shown once the open one is answered, and an answer to a
// question that is not shown (another dialog's) goes nowhere.
TEST(SetupPromptsTest, QuestionsAreShownOneAtATimeAndAnsweredEachByItsOwnAnswer) {
  SetupPrompts prompts(nullptr);
  QSignalSpy texts(&prompts, &SetupPrompts::textRequested);
  QSignalSpy confirmations(&prompts, &SetupPrompts::confirmationRequested);
  QCoro::Task<std::optional<QString>> query = prompts.askText(QStringLiteral("windowQuery"));
  QCoro::Task<std::optional<QString>> name = prompts.askText(QStringLiteral("targetName"));
  QCoro::Task<bool> confirmation = prompts.askConfirmation(kDeleteQuestion, true);
  ASSERT_EQ(texts.size(), 1);

  // Neither answer belongs to the shown windowQuery. They must be dropped, not kept for later:
  // name is still unfinished below after its own question appears.
  prompts.answerText(QStringLiteral("targetName"), QStringLiteral("Befund"));
  prompts.answerConfirmation(true);
  EXPECT_EQ(texts.size(), 1);
  prompts.answerText(QStringLiteral("windowQuery"), QStringLiteral("praxis"));
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts.last().first().toString(), "targetName");
  EXPECT_EQ(runTask(std::move(query)), QStringLiteral("praxis"));
  EXPECT_FALSE(name.isReady());

  prompts.answerText(QStringLiteral("targetName"), QStringLiteral("Befund"));
  EXPECT_EQ(runTask(std::move(name)), QStringLiteral("Befund"));
  // The confirmation, asked third, is signalled only now that both texts are answered.
  ASSERT_EQ(confirmations.size(), 1);
  EXPECT_EQ(confirmations.first().first().toString(), "Delete Target");
  prompts.answerConfirmation(true);
  EXPECT_TRUE(runTask(std::move(confirmation)));
}

// A page that goes cancels its questions, the one shown and those waiting: the waiters finish
// within the call, before the page's state is gone, without an event loop turn.
TEST(SetupPromptsTest, CancelFinishesTheOpenQuestionsAtOnce) {
  SetupPrompts prompts(nullptr);
  QCoro::Task<std::optional<QString>> text = prompts.askText(QStringLiteral("windowQuery"));
  QCoro::Task<bool> confirmation = prompts.askConfirmation(kDeleteQuestion, true);
  ASSERT_FALSE(text.isReady());
  ASSERT_FALSE(confirmation.isReady());

  prompts.cancel();

  // Checked straight after cancel, with nothing between that could turn the event loop.
  EXPECT_TRUE(text.isReady());
  EXPECT_TRUE(confirmation.isReady());
  // A cancelled text reads like a declined one, nullopt, and a cancelled confirmation reads as
  // false.
  EXPECT_EQ(runTask(std::move(text)), std::nullopt);
  EXPECT_FALSE(runTask(std::move(confirmation)));
}

}  // namespace
}  // namespace tirva::test
