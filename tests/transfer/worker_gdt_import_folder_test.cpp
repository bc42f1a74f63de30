/*
 * Runs the folder operations of WorkerGdtImportFolder on a temporary folder and checks that their
 * answers come back through the event loop. The first test follows one file from reading to its
 * move into an archive folder; the second receives the signals of a folder watch. Both need a
 * running event loop, which runTask and waitUntil provide while they wait.
 */
#include "app/transfer/worker_gdt_import_folder.h"
#include "app/platform/base/manual_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace tirva;

namespace {

class WorkerGdtImportFolderTest : public ::testing::Test {
protected:
  QString write(const QString& name, const QByteArray& bytes) { return folder.write(name, bytes); }

  test::TempFolder folder;
  ManualClock clock;  // never advanced: no wait here runs out
  // Declared after the clock it is built with, so it is also destroyed before the clock and the
  // folder.
  WorkerGdtImportFolder files{clock};
};

TEST_F(WorkerGdtImportFolderTest, AnswersEveryCallFromTheWorkerAsTheFileWorkDoes) {
  const QString path = write("GDT1.gdt", "01380006301\r\n");
  QCoro::Task<GdtFileLook> look = files.look(path, QStringLiteral("utf-8"));
  // Handed to the worker: nothing is answered before the event loop runs.
  EXPECT_FALSE(look.isReady());
  const GdtFileLook seen = test::runTask(std::move(look));
  EXPECT_EQ(seen.status, NoFollowRead::Status::read);
  EXPECT_EQ(seen.read->size, 13);

  EXPECT_EQ(test::runTask(files.list(folder.path())), listGdtFolder(folder.path()));
  // The test does not create the archive folder itself; this call must report one before the move
  // and the log use it.
  EXPECT_TRUE(test::runTask(files.check(folder.filePath("archive"), true)).isFolder);
  const GdtMoveAttempt moved = test::runTask(
      files.moveOnce(path, folder.filePath("archive"), QDateTime(QDate(2025, 3, 1), QTime(14, 5))));
  EXPECT_EQ(moved.outcome, GdtMoveAttempt::Outcome::moved);
  // Compared before the error log is written, because that adds a second file to this folder.
  // Colons of the time appear as hyphens, and milliseconds are included.
  EXPECT_EQ(QDir(folder.filePath("archive")).entryList(QDir::Files),
            QStringList{"GDT1_2025-03-01T14-05-00.000.gdt"});
  test::runTask(files.appendErrorLog(folder.filePath("archive"), "entry\n"));
  EXPECT_TRUE(QFile::exists(folder.filePath("archive/error_log.txt")));
}

TEST_F(WorkerGdtImportFolderTest, TheWatcherOnItsThreadReportsToTheOwnersThread) {
  const std::unique_ptr<GdtFolderWatch> watch = files.watch(folder.path());
  QStringList events;
  QObject::connect(watch.get(), &GdtFolderWatch::fileEvent, watch.get(),
                   [&](const QString& type, const QString& path) {
                     EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                     events.append(type + QLatin1Char(' ') + QFileInfo(path).fileName());
                   });
  // The watch starts on its thread: a file written once it listens is reported as added (one
  // written while it took its first listing may come as a change).
  int written = 0;
  // Each poll writes a file under a new name, so sooner or later one appears after the first
  // listing and counts as added.
  ASSERT_TRUE(test::waitUntil([&] {
    write(QStringLiteral("GDT%1.gdt").arg(++written), "x");
    return !events.filter(QStringLiteral("add GDT")).isEmpty();
  })) << events.join(u',').toStdString();

  bool failed = false;
  const std::unique_ptr<GdtFolderWatch> missing = files.watch(folder.filePath("missing"));
  // Connected only after watch() has returned, so the failure has to arrive later, through the
  // event loop, to be seen.
  QObject::connect(missing.get(), &GdtFolderWatch::failed, missing.get(),
                   [&](const QString&) { failed = true; });
  EXPECT_TRUE(test::waitUntil([&] { return failed; }));
}

}  // namespace
