#pragma once

#include "app/transfer/gdt_folder_watcher.h"
#include "app/transfer/gdt_import_files.h"
#include "app/transfer/gdt_import_folder.h"
#include "tests/support/held_calls.h"

#include <QMetaObject>

namespace tirva::test {

// The import folder's calls made in place, on the test's thread, so that the manual clock
// decides every wait; while `held` holds, every call waits (a share that stops answering).
class InPlaceGdtImportFolder final : public GdtImportFolder {
public:
  using GdtImportFolder::GdtImportFolder;

  std::unique_ptr<GdtFolderWatch> watch(const QString& folder) override {
    auto changes = std::make_unique<GdtFolderChanges>(folder);
    changes->start();
    return changes;
  }

  HeldCalls held;
  int calls = 0;

protected:
  QCoro::Task<GdtFolderCheck> runCheck(QString folder, bool create) override {
    co_await pass();
    co_return checkGdtFolder(folder, create);
  }
  QCoro::Task<QList<GdtFolderEntry>> runList(QString folder) override {
    co_await pass();
    co_return listGdtFolder(folder);
  }
  QCoro::Task<GdtFileLook> runLook(QString path, QString encoding) override {
    co_await pass();
    co_return gdtFileLook(path, encoding);
  }
  QCoro::Task<GdtMoveAttempt> runMove(QString path, QString folder, QDateTime time) override {
    co_await pass();
    co_return moveGdtFileOnce(path, folder, time);
  }
  QCoro::Task<> runAppend(QString folder, QByteArray block) override {
    co_await pass();
    appendGdtErrorLog(folder, block);
  }

private:
  QCoro::Task<> pass() {
    ++calls;
    co_await held.pass();
  }
};

}  // namespace tirva::test
