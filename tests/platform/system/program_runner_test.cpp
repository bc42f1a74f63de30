/*
 * Runs real Unix programs through ProcessProgramRunner to check its three endings: a finished run,
 * a failed start and a run past its limit. The first returns an outcome; the other two throw
 * ProgramStartError.
 */
#include "app/platform/system/program_runner.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using namespace std::chrono_literals;

// Long enough that waiting it out by mistake is easy to tell from failing at once.
constexpr auto kLimit = 60s;

TEST(ProcessProgramRunnerTest, CollectsTheExitCodeAndBothOutputs) {
  ProcessProgramRunner runner(kLimit);
  const ProgramOutcome outcome = runTask(
      runner.run(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("echo aus; echo fehler >&2; exit 3")}));
  // A nonzero exit code is a result to return, not an error to throw.
  EXPECT_EQ(outcome.exitCode, 3);
  EXPECT_EQ(outcome.standardOutput, QStringLiteral("aus\n"));
  EXPECT_EQ(outcome.standardError, QStringLiteral("fehler\n"));
}

// A program that cannot start is said at once, not when the run's limit has passed.
TEST(ProcessProgramRunnerTest, AProgramThatCannotStartFailsWithoutWaitingForTheLimit) {
  TempFolder folder;
  const QString notRunnable = folder.filePath(QStringLiteral("kein-programm"));
  QFile file(notRunnable);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();  // exists, but may not be executed
  ProcessProgramRunner runner(kLimit);
  // One file lacks the permission to execute, the other does not exist.
  for (const QString& program : {notRunnable, folder.filePath(QStringLiteral("fehlt"))}) {
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(runTask(runner.run(program, {})), ProgramStartError) << program.toStdString();
    // Half the limit is 30000 ms, which leaves ample room for a slow machine.
    EXPECT_LT(elapsed.elapsed(), std::chrono::milliseconds(kLimit).count() / 2);
  }
}

TEST(ProcessProgramRunnerTest, AProgramPastItsLimitIsStoppedAndReported) {
  // The sleep of 30 seconds far outlasts 200 ms, so the limit must end it.
  ProcessProgramRunner runner(200ms);
  EXPECT_THROW(runTask(runner.run(QStringLiteral("/bin/sleep"), {QStringLiteral("30")})),
               ProgramStartError);
}

}  // namespace
}  // namespace tirva::test
