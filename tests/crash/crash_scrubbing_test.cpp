#include "app/crash/crash_scrubbing.h"

#include "tests/crash/crash_test_fixture.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(ScrubPiiTest, ReplacesPatientIdentifiersAddressesAndDatesInOrder) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"Opened Müller, Anna, 01.02.1980, 12345 now", "Opened [patient] now"},
      {"Opened Müller|Anna|01.02.1980|12345", "Opened [patient]"},
      {"Opened O'Brien-Łukasz , Zoë ,01.02.1980,A-7", "Opened [patient]"},
      {"Mail anna.m+x@praxis-1.example.de on 03.04.2025", "Mail [email] on [date]"},
      {"born 1.2.1980 or 2025-04-03 stay", "born 1.2.1980 or 2025-04-03 stay"},
      {"code 101.02.19801 stays", "code 101.02.19801 stays"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrubPii(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
  }
  EXPECT_EQ(scrubPii(std::optional<QString>()), std::nullopt);
  EXPECT_EQ(scrubPii(QString()), QString());
}

TEST(ScrubBreadcrumbTest, ScrubsTheMessageAndDropsTheDataMap) {
  CrashBreadcrumb breadcrumb;
  breadcrumb.message = QStringLiteral("Loaded Müller, Anna, 01.02.1980, 12345");
  breadcrumb.data = {{"name", "Müller"}};
  const auto scrubbed = scrubBreadcrumb(breadcrumb);
  ASSERT_TRUE(scrubbed);
  EXPECT_EQ(scrubbed->message, u"Loaded [patient]");
  EXPECT_TRUE(scrubbed->data.is_null());
  EXPECT_FALSE(scrubBreadcrumb(std::nullopt));
}

using test::runtimeLibraryFrame;
using test::socketErrorEvent;

TEST(ClosedSocketNoiseTest, DropsOnlyALoneClosedSocketErrorFromTheRuntime) {
  const CrashStackFrame gap{{}, QStringLiteral("<asynchronous suspension>"), {}, {}, {}};
  const CrashStackFrame ours{QStringLiteral("scribe_app"), {}, {}, {}, 0x10};
  const CrashStackFrame foreignPath{{}, QStringLiteral("/opt/tirva/scribe_app"), {}, {}, 0x10};
  const CrashStackFrame bare{};
  const QString closed = QStringLiteral("SocketError: The remote host closed the connection");

  EXPECT_TRUE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), gap})));
  EXPECT_TRUE(isClosedSocketNoise(
      socketErrorEvent(QStringLiteral(" Connection closed "), {runtimeLibraryFrame()})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), ours})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), foreignPath})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), bare})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {})));
  EXPECT_FALSE(isClosedSocketNoise(
      socketErrorEvent(QStringLiteral("Connection refused"), {runtimeLibraryFrame()})));

  CrashEvent twoExceptions = socketErrorEvent(closed, {runtimeLibraryFrame()});
  twoExceptions.exceptions.push_back(twoExceptions.exceptions.front());
  EXPECT_FALSE(isClosedSocketNoise(twoExceptions));
  CrashEvent otherType = socketErrorEvent(closed, {runtimeLibraryFrame()});
  otherType.exceptions.front().type = QStringLiteral("TimeoutError");
  EXPECT_FALSE(isClosedSocketNoise(otherType));

  EXPECT_FALSE(scrubEvent(socketErrorEvent(closed, {runtimeLibraryFrame()})));
}

TEST(ScrubEventTest, KeepsOnlyTheCrashReportUserAndScrubsEveryText) {
  setCrashReportUser(QStringLiteral("user-1"));
  CrashEvent event = socketErrorEvent(QStringLiteral("Upload for a@b.de failed"), {});
  event.message = QStringLiteral("Saving 01.02.2024");
  event.userId = QStringLiteral("someone else");
  CrashBreadcrumb breadcrumb;
  breadcrumb.message = QStringLiteral("Müller|Anna|01.02.1980|12345");
  event.breadcrumbs = {breadcrumb};

  const auto scrubbed = scrubEvent(event);
  ASSERT_TRUE(scrubbed);
  EXPECT_EQ(scrubbed->userId, u"user-1");
  EXPECT_EQ(scrubbed->message, u"Saving [date]");
  EXPECT_EQ(scrubbed->exceptions.front().value, u"Upload for [email] failed");
  EXPECT_EQ(scrubbed->breadcrumbs.front().message, u"[patient]");

  setCrashReportUser(QString());
  EXPECT_EQ(crashReportUserId(), std::nullopt);
  EXPECT_EQ(scrubEvent(event)->userId, std::nullopt);
}

}  // namespace
}  // namespace tirva
