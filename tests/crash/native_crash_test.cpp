#include "tests/crash/crash_test_fixture.h"

#include "app/crash/native_crash_handler.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Outside any anonymous namespace: report frames name only functions the program exports.
namespace tirva::native_test {

[[gnu::noinline]] void crashWithSegfault() {
  ::raise(SIGSEGV);
  // Work after the call: an optimised build would make `raise` a tail call, and this function
  // would leave no frame in the trace.
  asm volatile("" ::: "memory");
}

}  // namespace tirva::native_test

namespace tirva {
namespace {

using test::runTask;

class NativeCrashTest : public test::CrashCollectorTest {
protected:
  QString database() const { return crashDatabaseFolder(config.path()); }
  QStringList reports() const {
    return QDir(database()).entryList({QStringLiteral("*.crash")}, QDir::Files);
  }
  std::unique_ptr<CrashReporter> makeNativeReporter() {
    return makeReporter(appOptions(config.path()));
  }

  // Runs `crash` in a forked child; answers the signal that ended the child.
  template <typename Crash>
  int crashInChild(Crash crash) {
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      crash();
      ::_exit(0);
    }
    int status = 0;
    QElapsedTimer bound;  // a safety net against a hung child, not a product delay
    bound.start();
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (bound.elapsed() > 20'000) {
        ::kill(child, SIGKILL);
        ADD_FAILURE() << "child did not end";
        return 0;
      }
      ::usleep(1000);
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  test::TempFolder config;
};

TEST_F(NativeCrashTest, TheWriterRecordsAReportTheReaderUnderstands) {
  QDir().mkpath(database());
  ASSERT_TRUE(writeNativeCrashReport(QFile::encodeName(database()).constData(), "SIGBUS",
                                     "first line\nsecond", 1'700'000'000));
  ASSERT_EQ(reports().size(), 1);
  const auto report = readNativeCrashReport(QDir(database()).filePath(reports().front()));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->exceptionType, u"SIGBUS");
  EXPECT_EQ(report->exceptionValue, u"first line second");
  EXPECT_EQ(report->time, QDateTime::fromSecsSinceEpoch(1'700'000'000));
  EXPECT_TRUE(QDir(database()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());

  EXPECT_FALSE(writeNativeCrashReport("/nonexistent/folder", "SIGBUS", "x", 1));
}

TEST_F(NativeCrashTest, ASegfaultIsSentAtTheNextStartAndThenRemoved) {
  // The reporter's start installs the handler.
  EXPECT_EQ(crashInChild([this] {
              makeNativeReporter()->start();
              native_test::crashWithSegfault();
            }),
            SIGSEGV);
  ASSERT_EQ(reports().size(), 1);

  auto reporter = makeNativeReporter();
  logInfo(QStringLiteral("a line of this run"));
  runTask(reporter->sendPendingNativeCrashReports());
  ASSERT_EQ(collector.events().size(), 1u);
  const Json event = collector.events().front();
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "SIGSEGV");
  // The trace ends where the signal was raised; the handler's own frames are left out.
  const Json& frames = event["exception"]["values"][0]["stacktrace"]["frames"];
  ASSERT_GE(frames.size(), 2u);
  QStringList functions;
  for (const Json& frame : frames) functions << frame.value("function", QString());
  EXPECT_TRUE(functions.contains("tirva::native_test::crashWithSegfault()"))
      << functions.join(", ").toStdString();
  EXPECT_FALSE(functions.join(' ').contains("onFatalSignal"));
  EXPECT_FALSE(event.contains("breadcrumbs"));  // this run's trail says nothing of that crash
  EXPECT_TRUE(reports().isEmpty());
}

TEST_F(NativeCrashTest, AnUnhandledExceptionIsRecordedOnceAndScrubbedWhenSent) {
  const int signal = crashInChild([this]() noexcept {
    installNativeCrashHandler(database());
    []() { throw std::runtime_error("Lost Müller, Anna, 01.02.1980, 12345"); }();
  });
  EXPECT_EQ(signal, SIGABRT);
  ASSERT_EQ(reports().size(), 1);  // the abort after terminate adds no second report

  auto reporter = makeNativeReporter();
  runTask(reporter->sendPendingNativeCrashReports());
  ASSERT_EQ(collector.events().size(), 1u);
  const Json exception = collector.events().front()["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "std::runtime_error");
  EXPECT_EQ(exception["value"], "Lost [patient]");
}

TEST_F(NativeCrashTest, AReportWhoseSendFailedWaitsForTheNextStart) {
  QDir().mkpath(database());
  ASSERT_TRUE(writeNativeCrashReport(QFile::encodeName(database()).constData(), "SIGSEGV", "crash",
                                     1'700'000'000));
  QFile unreadable(QDir(database()).filePath(QStringLiteral("garbage.crash")));
  ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
  unreadable.write("not a report");
  unreadable.close();

  auto reporter = makeNativeReporter();
  collector.setFailureStatus(500);
  runTask(reporter->sendPendingNativeCrashReports());
  EXPECT_TRUE(
      log.contains(QStringLiteral("removing unreadable native crash report garbage.crash")));
  EXPECT_TRUE(log.contains(QStringLiteral("answered HTTP 500")));
  EXPECT_EQ(reports().size(), 1);

  collector.setFailureStatus(std::nullopt);
  runTask(reporter->sendPendingNativeCrashReports());
  EXPECT_EQ(collector.events().size(), 1u);
  EXPECT_TRUE(reports().isEmpty());
}

}  // namespace
}  // namespace tirva
