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
  SetupPrompts prompts(nullptr);
  QSignalSpy requested(&prompts, &SetupPrompts::textRequested);
  QCoro::Task<std::optional<QString>> asking = prompts.askText(QStringLiteral("targetName"));
  ASSERT_EQ(requested.size(), 1);
  EXPECT_EQ(requested.first().first().toString(), "targetName");

  prompts.answerText(GetParam().answer);

  EXPECT_EQ(runTask(std::move(asking)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, SetupPromptTextTest,
                         testing::Values(TextAnswer{"text", QStringLiteral("  Befund "),
                                                    QStringLiteral("Befund")},
                                         TextAnswer{"blank", QStringLiteral("   "), std::nullopt},
                                         TextAnswer{"cancel", QVariant(), std::nullopt},
                                         TextAnswer{"notText", QVariant(7), std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that goes cancels its questions: the waiters finish within the call, before the page's
// state is gone, without an event loop turn.
TEST(SetupPromptsTest, CancelFinishesTheOpenQuestionsAtOnce) {
  SetupPrompts prompts(nullptr);
  QCoro::Task<std::optional<QString>> text = prompts.askText(QStringLiteral("windowQuery"));
  QCoro::Task<bool> confirmation =
      prompts.askConfirmation({QStringLiteral("Delete Target"), QStringLiteral("Sure?"),
                               QStringLiteral("Cancel"), QStringLiteral("Delete")},
                              true);
  ASSERT_FALSE(text.isReady());
  ASSERT_FALSE(confirmation.isReady());

  prompts.cancel();

  EXPECT_TRUE(text.isReady());
  EXPECT_TRUE(confirmation.isReady());
  EXPECT_EQ(runTask(std::move(text)), std::nullopt);
  EXPECT_FALSE(runTask(std::move(confirmation)));
}

}  // namespace
}  // namespace tirva::test
