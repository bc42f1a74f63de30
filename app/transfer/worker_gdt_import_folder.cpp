/*
 * Runs the blocking file work of the import folder on a thread pool of its own, so that a share
 * that hangs does not block the caller's thread. Each run method packs one piece of work into a
 * lambda and awaits it through onWorker, which counts the calls under way and refuses new ones at
 * the limit.
 */
#include "app/transfer/worker_gdt_import_folder.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/off_thread.h"
#include "app/transfer/gdt_folder_watcher.h"
#include "app/transfer/gdt_import_files.h"

#include <QScopeGuard>

namespace tirva {

namespace {

// Never deleted: deleting a pool waits for its threads, and one that a share holds must not
// keep the program from ending.
QThreadPool* importFolderPool() {
  // Calls that hang can use up only the threads of this pool, not those of Qt's global one.
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(WorkerGdtImportFolder::kWorkers);
    return made;
  }();
  return pool;
}

}  // namespace

WorkerGdtImportFolder::WorkerGdtImportFolder(Clock& clock) : GdtImportFolder(clock) {}

// The return type is deduced, so this definition has to stand before the methods that call it.
template <typename Work>
auto WorkerGdtImportFolder::onWorker(Work work) {
  // The callers are coroutines, so this error is kept in their task and reaches whoever awaits it.
  if (waiting_->load() >= kMostWaiting)
    throw StorageError(QStringLiteral("the import folder is not answering (%1 calls still waiting)")
                           .arg(kMostWaiting));
  // Counted before the hand-over, so calls still queued for a free thread count as well.
  ++*waiting_;
  return runOffThread(
      [work = std::move(work), waiting = waiting_] {
        // The guard lowers the count even when the work throws. The lambda holds its own copy of
        // `waiting_` and not `this`, because a hanging call may outlive the folder object.
        const auto done = qScopeGuard([&waiting] { --*waiting; });
        return work();
      },
      importFolderPool());
}

std::unique_ptr<GdtFolderWatch> WorkerGdtImportFolder::watch(const QString& folder) {
  return std::make_unique<ThreadedGdtFolderWatch>(folder);
}

// Named tasks throughout: GCC 12 mishandles a lambda built inside a co_await expression.
QCoro::Task<GdtFolderCheck> WorkerGdtImportFolder::runCheck(QString folder, bool create) {
  QCoro::Task<GdtFolderCheck> call =
      onWorker([folder, create] { return checkGdtFolder(folder, create); });
  co_return co_await std::move(call);
}

QCoro::Task<QList<GdtFolderEntry>> WorkerGdtImportFolder::runList(QString folder) {
  QCoro::Task<QList<GdtFolderEntry>> call = onWorker([folder] { return listGdtFolder(folder); });
  co_return co_await std::move(call);
}

QCoro::Task<GdtFileLook> WorkerGdtImportFolder::runLook(QString path, QString encoding) {
  QCoro::Task<GdtFileLook> call =
      onWorker([path, encoding] { return gdtFileLook(path, encoding); });
  co_return co_await std::move(call);
}

QCoro::Task<GdtMoveAttempt> WorkerGdtImportFolder::runMove(QString path, QString folder,
                                                           QDateTime time) {
  QCoro::Task<GdtMoveAttempt> call =
      onWorker([path, folder, time] { return moveGdtFileOnce(path, folder, time); });
  co_return co_await std::move(call);
}

QCoro::Task<> WorkerGdtImportFolder::runAppend(QString folder, QByteArray block) {
  // The work returns true only so that the call has a result to carry; it is dropped below.
  QCoro::Task<bool> call = onWorker([folder, block] {
    appendGdtErrorLog(folder, block);
    return true;
  });
  co_await std::move(call);
}

}  // namespace tirva
