/*
 * Puts one time limit around each file-system call of the import. Every public call starts its
 * virtual counterpart, which a subclass supplies, and awaits it through withTimeout with a text
 * that names the work. The two free functions at the end are plain blocking file work, and the
 * folder watcher uses the same listing.
 */
#include "app/transfer/gdt_import_folder.h"

#include "app/platform/base/async.h"
#include "app/transfer/gdt_import_files.h"

#include <QDir>
#include <QFileInfo>

namespace tirva {

// Named tasks throughout: GCC 12 mishandles a call built inside a co_await expression.
QCoro::Task<GdtFolderCheck> GdtImportFolder::check(QString folder, bool create) {
  // The arguments are this coroutine's own copies, so they stay valid while the call is being
  // awaited.
  QCoro::Task<GdtFolderCheck> call = runCheck(folder, create);
  co_return co_await withTimeout(clock_, kCallLimit, std::move(call),
                                 QStringLiteral("Checking the folder"));
}

QCoro::Task<QList<GdtFolderEntry>> GdtImportFolder::list(QString folder) {
  QCoro::Task<QList<GdtFolderEntry>> call = runList(folder);
  co_return co_await withTimeout(clock_, kCallLimit, std::move(call),
                                 QStringLiteral("Listing the import folder"));
}

QCoro::Task<GdtFileLook> GdtImportFolder::look(QString path, QString encoding) {
  QCoro::Task<GdtFileLook> call = runLook(path, encoding);
  co_return co_await withTimeout(clock_, kCallLimit, std::move(call),
                                 QStringLiteral("Reading the file"));
}

QCoro::Task<GdtMoveAttempt> GdtImportFolder::moveOnce(QString path, QString folder,
                                                      QDateTime time) {
  QCoro::Task<GdtMoveAttempt> call = runMove(path, folder, time);
  co_return co_await withTimeout(clock_, kCallLimit, std::move(call),
                                 QStringLiteral("Moving the file"));
}

QCoro::Task<> GdtImportFolder::appendErrorLog(QString folder, QByteArray block) {
  QCoro::Task<> call = runAppend(folder, block);
  co_await withTimeout(clock_, kCallLimit, std::move(call),
                       QStringLiteral("Writing the error log"));
}

GdtFolderCheck checkGdtFolder(const QString& folder, bool create) {
  GdtFolderCheck check;
  // Nothing is made when the folder exists. A missing folder without `create` is no error:
  // isFolder is false and the text stays empty.
  if (create && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
    check.error = QStringLiteral("cannot create ") + folder;
  // Asked anew after the creation, so the answer is what is on the disk now, whatever mkpath said.
  check.isFolder = QFileInfo(folder).isDir();
  return check;
}

// A folder that is missing or cannot be read gives an empty list, the same as one without files.
QList<GdtFolderEntry> listGdtFolder(const QString& folder) {
  QList<GdtFolderEntry> entries;
  // Size and time are what the watcher compares to see a change, so a rewrite that keeps both goes
  // unnoticed.
  for (const QFileInfo& info : QDir(folder).entryInfoList(kGdtImportListing, QDir::Name))
    entries.append({info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()});
  return entries;
}

}  // namespace tirva
