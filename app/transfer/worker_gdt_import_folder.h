#pragma once

#include "app/transfer/gdt_import_folder.h"

#include <atomic>
#include <memory>

namespace tirva {

// The application's import folder: every call runs on a small pool of worker threads of its
// own, and the folder's watcher on a thread of its own. A call that a share leaves hanging
// holds one worker, not the UI thread; while kMostWaiting calls have not come back, the next
// fails at once (StorageError), so that a share that stops answering piles up no work.
class WorkerGdtImportFolder final : public GdtImportFolder {
public:
  static constexpr int kWorkers = 2;
  static constexpr int kMostWaiting = 8;

  explicit WorkerGdtImportFolder(Clock& clock);

  std::unique_ptr<GdtFolderWatch> watch(const QString& folder) override;

protected:
  QCoro::Task<GdtFolderCheck> runCheck(QString folder, bool create) override;
  QCoro::Task<QList<GdtFolderEntry>> runList(QString folder) override;
  QCoro::Task<GdtFileLook> runLook(QString path, QString encoding) override;
  QCoro::Task<GdtMoveAttempt> runMove(QString path, QString folder, QDateTime time) override;
  QCoro::Task<> runAppend(QString folder, QByteArray block) override;

private:
  template <typename Work>
  auto onWorker(Work work);

  std::shared_ptr<std::atomic_int> waiting_ = std::make_shared<std::atomic_int>(0);
};

}  // namespace tirva
