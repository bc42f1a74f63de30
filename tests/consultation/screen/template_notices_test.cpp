// One part of the consultation screen built alone, on the run's services and a screen whose
// rule the test sets.
#include "app/consultation/screen/consultation_template_notices.h"
#include "app/documentation/message_bar_state.h"

#include "tests/consultation/consultation_fixture.h"

namespace tirva::test {
namespace {

class TemplateNoticesTest : public ConsultationFixture {
protected:
  MessageBarState messages{clock};
  bool shown = true;
  bool acts = true;
  ConsultationTemplateNotices notices{consultation.services(),
                                      {messages, [this] { return shown; }, [this] { return acts; }},
                                      nullptr};
};

TEST_F(TemplateNoticesTest, ToastsGoOutOnlyWhileTheScreenActsOnTheSession) {
  acts = false;  // covered, or another patient bound
  notices.showWordImportError(QStringLiteral("wordCom.importErrorTitle"));
  notices.showImportedWithoutTemplate();
  EXPECT_TRUE(toasts.isEmpty());

  acts = true;
  notices.showWordImportError(QStringLiteral("wordCom.importErrorTitle"));
  EXPECT_EQ(toasts, QStringList{QStringLiteral("warning:Word-Import fehlgeschlagen")});
}

TEST_F(TemplateNoticesTest, AReplaceQuestionIsAnsweredOnceAndNotReplacedWhenSupersededOrLeft) {
  QCoro::Task<bool> first = notices.confirmTemplateReplace(QStringLiteral("Ersetzen?"));
  QCoro::Task<bool> second = notices.confirmTemplateReplace(QStringLiteral("Ersetzen?"));
  EXPECT_FALSE(runTask(std::move(first)));  // the newer question took its place

  notices.answerReplaceConfirmation(true);
  notices.answerReplaceConfirmation(false);  // a second answer does nothing
  EXPECT_TRUE(runTask(std::move(second)));

  QCoro::Task<bool> third = notices.confirmTemplateReplace(QStringLiteral("Ersetzen?"));
  notices.dispose();
  EXPECT_FALSE(runTask(std::move(third)));

  shown = false;
  EXPECT_FALSE(runTask(notices.confirmTemplateReplace(QStringLiteral("Ersetzen?"))));
}

}  // namespace
}  // namespace tirva::test
