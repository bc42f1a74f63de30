/*
 * Drives the diagnostic log against a real file and a hand-moved clock. A write returns before its
 * line is known to be on disk, so both tests poll with waitUntil for the effect. The path comes
 * from a coroutine, which lets the second test make that lookup fail.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

TEST(FileDiagnosticLogTest, AppendsTimedLinesInOrder) {
  test::TempFolder folder;
  const QString path = folder.filePath(QStringLiteral("automation_execution.log"));
  {
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier line\n");
  }
  ManualClock clock;
  FileDiagnosticLog diagnostics(clock, [path]() -> QCoro::Task<QString> { co_return path; });
  diagnostics.write(QStringLiteral("[AUDIO] first"));
  clock.advance(1234ms);
  diagnostics.write(QStringLiteral("[AUDIO] second"));
  QFile file(path);
  // Three line breaks mean the earlier line plus both writes; reopening the file on each try reads
  // it from the start again.
  ASSERT_TRUE(test::waitUntil([&] {
    file.open(QIODevice::ReadOnly);
    const bool done = file.readAll().count('\n') == 3;
    file.close();
    return done;
  }));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("earlier line\n2026-01-15T09:00:00.000 - [AUDIO] first\n"
                           "2026-01-15T09:00:01.234 - [AUDIO] second\n"));
}

TEST(FileDiagnosticLogTest, AFailedWriteIsLoggedAndDropped) {
  test::LogCapture log;
  ManualClock clock;
  FileDiagnosticLog diagnostics(clock, []() -> QCoro::Task<QString> {
    // The co_return below is never reached, but it makes the lambda a coroutine, so the error
    // travels through the task.
    throw StorageError(QStringLiteral("no application-support folder"));
    co_return QString();
  });
  diagnostics.write(QStringLiteral("[AUDIO] lost"));
  EXPECT_TRUE(test::waitUntil([&] {
    return log.contains(QStringLiteral("Failed to write to log: no application-support folder"));
  }));
}

}  // namespace
}  // namespace tirva
