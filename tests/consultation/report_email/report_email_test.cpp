/*
 * Checks the rule for report addresses, the text of the sent time, the text forms of the report
 * types and the state behind the send dialog. The address rule runs over a table, while the dialog
 * tests share a fixture that starts ask() as a coroutine and stores what it returns. Each dialog
 * test opens a question, changes the fields through the setters and ends it with send(), cancel()
 * or a newer question. The answer arrives through the coroutine, so a test waits for it before
 * reading it.
 */
#include "app/consultation/report_email/report_email.h"
#include "app/consultation/report_email/report_email_dialog.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct EmailCase {
  const char* text;
  bool valid;
};

class ReportEmailRuleTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(ReportEmailRuleTest, AcceptsOneWholeAddressWithATopLevelDomain) {
  // The table's literals are UTF-8, and the umlaut in "jürgen" takes two bytes there, so the text
  // has to be decoded before the rule sees it.
  EXPECT_EQ(isValidReportEmail(QString::fromUtf8(GetParam().text)), GetParam().valid)
      << GetParam().text;
}

// Blanks around an address are accepted, but a blank inside it or a second address after a comma
// is not. The domain has to end in at least two letters: "de" passes, "d" is too short and "d3"
// has a digit.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ReportEmailRuleTest,
    ::testing::Values(EmailCase{"eva.schmidt@example.de", true},
                      EmailCase{"  eva.schmidt@example.de  ", true},
                      EmailCase{"e_v+a%1@mail.praxis-hno.com", true},
                      EmailCase{"eva@localhost", false}, EmailCase{"eva@example.d", false},
                      EmailCase{"eva@example.d3", false}, EmailCase{"eva.schmidt@", false},
                      EmailCase{"@example.de", false}, EmailCase{"eva schmidt@example.de", false},
                      EmailCase{"eva@example.de, max@example.de", false},
                      EmailCase{"jürgen@example.de", false}, EmailCase{"", false},
                      EmailCase{"   ", false}));

TEST(ReportEmailTest, TheSentTimeShowsInLocalTimeWithLeadingZeros) {
  const QDateTime sent(QDate(2025, 3, 3), QTime(9, 5));
  // Day, month, hour and minute are all single digits here, so each of them needs its leading
  // zero.
  EXPECT_EQ(reportSentTimeText(sent), QStringLiteral("03.03.2025 09:05"));
  // The same instant given in UTC has to be turned back into local time, which makes the check
  // hold in whatever time zone the test runs.
  EXPECT_EQ(reportSentTimeText(sent.toUTC()), QStringLiteral("03.03.2025 09:05"));
}

TEST(ReportEmailTest, TheTextFormsLeaveOutThePasswordAndTheAddress) {
  const ReportEmailMeta meta{QStringLiteral("K7-QX2P"), QStringLiteral("eva@example.de"),
                             std::nullopt};
  const ReportEmailRequest request{QStringLiteral("eva@example.de"), QStringLiteral("Dr. Weber")};
  for (const QString& text : {meta.toString(), request.toString()}) {
    EXPECT_FALSE(text.contains(QStringLiteral("K7-QX2P"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("eva@"))) << text.toStdString();
  }
  // An empty text would pass the checks above too, so this makes sure that toString() still says
  // something useful.
  EXPECT_TRUE(request.toString().contains(QStringLiteral("Dr. Weber")));
}

class ReportEmailDialogTest : public ::testing::Test {
protected:
  // Opens the dialog; `answer` receives its answer once it closes.
  void open(ReportEmailDialogInputs inputs) { asking = askDialog(std::move(inputs)); }
  // The inputs are taken by value so that they live in the coroutine's frame and outlast open().
  QCoro::Task<> askDialog(ReportEmailDialogInputs inputs) {
    answer = co_await dialog.ask(std::move(inputs));
    answered = true;
  }

  ReportEmailDialogState dialog;
  std::optional<QCoro::Task<>> asking;
  // Empty before an answer and also after a cancel, so only `answered` tells the two apart.
  std::optional<ReportEmailRequest> answer;
  bool answered = false;
};

TEST_F(ReportEmailDialogTest, OpensWithTheAddressAndTheLatestDoctorNameAndWaitsForConsent) {
  open({QStringLiteral("eva@example.de"),
        {QStringLiteral("Dr. Weber"), QStringLiteral("Dr. Roth")},
        std::nullopt});
  EXPECT_TRUE(dialog.isOpen());
  EXPECT_EQ(dialog.email(), QStringLiteral("eva@example.de"));
  EXPECT_EQ(dialog.doctorName(), QStringLiteral("Dr. Weber"));
  EXPECT_FALSE(dialog.hasLastSent());
  // The address is already valid, so it is the missing consent alone that keeps sending off.
  EXPECT_FALSE(dialog.canSend());
  dialog.send();  // without consent nothing happens
  EXPECT_FALSE(answered);

  dialog.setConsent(true);
  dialog.setEmail(QStringLiteral("  eva.schmidt@example.de "));
  dialog.setDoctorName(QStringLiteral(" Dr. med. Roth "));
  ASSERT_TRUE(dialog.canSend());
  dialog.send();
  dialog.send();  // a second press (or Enter) finds the dialog closed
  ASSERT_TRUE(test::waitUntil([&] { return answered; }));
  // The answer carries both texts without the blanks around them. An empty optional never equals a
  // request, so this also proves that one was given.
  EXPECT_EQ(answer, (ReportEmailRequest{QStringLiteral("eva.schmidt@example.de"),
                                        QStringLiteral("Dr. med. Roth")}));
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_TRUE(dialog.lastPassword().isEmpty());
}

TEST_F(ReportEmailDialogTest, AnEmptyFieldIsNoErrorButBlanksAreAndBothKeepSendingOff) {
  open({});
  // Consent comes first so that from here on the address alone decides whether sending is
  // possible.
  dialog.setConsent(true);
  EXPECT_TRUE(dialog.doctorName().isEmpty());
  EXPECT_TRUE(dialog.doctorNames().isEmpty());
  EXPECT_FALSE(dialog.emailInvalid());
  EXPECT_FALSE(dialog.canSend());
  dialog.setEmail(QStringLiteral("   "));
  EXPECT_TRUE(dialog.emailInvalid());
  EXPECT_FALSE(dialog.canSend());
  dialog.setEmail(QStringLiteral("eva@example.de"));
  EXPECT_FALSE(dialog.emailInvalid());
  EXPECT_TRUE(dialog.canSend());
  // The doctor name may stay empty.
  dialog.send();
  ASSERT_TRUE(test::waitUntil([&] { return answered; }));
  EXPECT_EQ(answer, (ReportEmailRequest{QStringLiteral("eva@example.de"), QString()}));
}

TEST_F(ReportEmailDialogTest, ShowsTheLastReportAndACancelAnswersNothing) {
  open({QStringLiteral("neu@example.de"),
        {},
        ReportEmailMeta{QStringLiteral("K7-QX2P"), QString(),
                        QDateTime(QDate(2025, 3, 3), QTime(9, 5))}});
  EXPECT_TRUE(dialog.hasLastSent());
  // The last report has no address of its own, and the new address is not shown in its place.
  EXPECT_TRUE(dialog.lastSentEmail().isEmpty());
  EXPECT_EQ(dialog.lastSentTime(), QStringLiteral("03.03.2025 09:05"));
  EXPECT_EQ(dialog.lastPassword(), QStringLiteral("K7-QX2P"));
  EXPECT_EQ(dialog.email(), QStringLiteral("neu@example.de"));
  dialog.cancel();
  ASSERT_TRUE(test::waitUntil([&] { return answered; }));
  EXPECT_FALSE(answer.has_value());
  // The password was readable while the dialog was open and must not stay in the state after it
  // closes.
  EXPECT_TRUE(dialog.lastPassword().isEmpty());
}

TEST_F(ReportEmailDialogTest, ANewQuestionAnswersTheOpenOneWithNothing) {
  open({QStringLiteral("eva@example.de"), {}, std::nullopt});
  std::optional<ReportEmailRequest> second;
  // The captures live in the lambda object and not in the coroutine, so the lambda needs a name
  // that outlives the task.
  const auto askAgain = [&]() -> QCoro::Task<> {
    second = co_await dialog.ask({QStringLiteral("max@example.de"), {}, std::nullopt});
  };
  QCoro::Task<> secondAsk = askAgain();
  ASSERT_TRUE(test::waitUntil([&] { return answered; }));
  EXPECT_FALSE(answer.has_value());
  // The dialog now belongs to the second question and shows that question's address.
  EXPECT_EQ(dialog.email(), QStringLiteral("max@example.de"));
  dialog.setConsent(true);
  dialog.send();
  ASSERT_TRUE(test::waitUntil([&] { return second.has_value(); }));
  EXPECT_EQ(second->email, QStringLiteral("max@example.de"));
}

}  // namespace
}  // namespace tirva
