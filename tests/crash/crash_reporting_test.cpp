/*
 * Checks the crash options the application configures, the stored user id, the search for the
 * crash handler's file with its warning, and navigation breadcrumbs. The user id is kept outside
 * any reporter, so the fixture clears it before and after each test. A navigation breadcrumb goes
 * to the reporter that exists at that moment; one recorded earlier is lost, not kept for later.
 */
#include "tests/crash/crash_test_fixture.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

namespace tirva {
namespace {

using test::runTask;

class CrashReportingTest : public test::CrashCollectorTest {};

TEST_F(CrashReportingTest, ConfiguresTheApplicationsOptions) {
  // The database folder is derived from the folder passed in by appending sentry-native; without a
  // folder there is no database path.
  const CrashReportOptions options = configureCrashReporting(QStringLiteral("/cfg/Kovlen"));
  EXPECT_EQ(options.release, u"scribe_app@1.4.0+25");
  EXPECT_EQ(options.environment, u"production");
  EXPECT_EQ(options.sampleRate, 1.0);
  EXPECT_EQ(options.maxBreadcrumbs, 50);
  EXPECT_EQ(options.nativeDatabasePath, QStringLiteral("/cfg/Kovlen/sentry-native"));
  EXPECT_TRUE(options.beforeSend && options.beforeBreadcrumb);
  EXPECT_EQ(configureCrashReporting(std::nullopt).nativeDatabasePath, std::nullopt);
}

TEST_F(CrashReportingTest, KeepsOnlyANonEmptyUserId) {
  setCrashReportUser(QStringLiteral("user-7"));
  EXPECT_EQ(crashReportUserId(), QStringLiteral("user-7"));
  // An empty id counts as no user, so it clears the one set before.
  setCrashReportUser(QString());
  EXPECT_EQ(crashReportUserId(), std::nullopt);
}

TEST_F(CrashReportingTest, TheMissingHandlerWarningIsNotSentWhereTheHandlerIsInProcess) {
  test::TempFolder executableFolder;
  EXPECT_FALSE(hasCrashpadHandler(executableFolder.path()));
  auto reporter = makeReporter(appOptions());
  // The folder holds no handler file, yet the check sends nothing: a missing file alone does not
  // cause the warning here.
  runTask(checkNativeCrashHandler(*reporter, executableFolder.path()));
  EXPECT_TRUE(collector.envelopes().isEmpty());

  // An empty file of this name satisfies the search, so nothing runnable is needed.
  QFile handler(executableFolder.filePath(QStringLiteral("crashpad_handler.exe")));
  ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
  handler.close();
  EXPECT_TRUE(hasCrashpadHandler(executableFolder.path()));
}

TEST_F(CrashReportingTest, TheMissingHandlerWarningIsOneScrubbedWarningEvent) {
  auto reporter = makeReporter(appOptions());
  setCrashReportUser(QStringLiteral("user-7"));
  // This sends the warning directly, without the folder check.
  runTask(reportMissingCrashHandler(*reporter));
  ASSERT_EQ(collector.events().size(), 1u);
  const Json event = collector.events().front();
  EXPECT_EQ(event["level"], "warning");
  EXPECT_EQ(event["message"]["formatted"].get<QString>(), kMissingCrashHandlerMessage);
  EXPECT_EQ(event["user"], (Json{{"id", "user-7"}}));
}

TEST_F(CrashReportingTest, NavigationWithoutAReporterIsIgnored) {
  recordNavigationBreadcrumb(QStringLiteral("/"), QStringLiteral("/login"));
  auto reporter = makeReporter(appOptions());
  EXPECT_TRUE(reporter->breadcrumbs().empty());
  recordNavigationBreadcrumb(QStringLiteral("/"), QStringLiteral("/login"));
  ASSERT_EQ(reporter->breadcrumbs().size(), 1u);
  EXPECT_EQ(reporter->breadcrumbs().front().message, u"/ -> /login");
  EXPECT_TRUE(reporter->breadcrumbs().front().data.is_null());  // scrubbed like every breadcrumb
}

}  // namespace
}  // namespace tirva
