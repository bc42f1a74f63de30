#pragma once

#include "app/transfer/gdt_import_read.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// One file of a folder's listing (links left out).
struct GdtFolderEntry {
  QString path;  // absolute
  qint64 size = 0;
  qint64 modifiedMs = 0;
  bool operator==(const GdtFolderEntry&) const = default;
};

// Whether a folder can be used; `error` says why a creation failed.
struct GdtFolderCheck {
  bool isFolder = false;
  QString error;
};

// One attempt at moving a file into the archive or the quarantine.
struct GdtMoveAttempt {
  enum class Outcome {
    moved,          // `target` holds it now
    sourceMissing,  // gone already
    refused,        // a link, no regular file, or more than one name for it: never moved
    failed          // `error` says why; a later attempt may succeed
  };
  Outcome outcome = Outcome::failed;
  QString target;
  QString error;
};

// The events of one watched folder: "add", "modify" and "remove" with the file's path.
// `failed`: the folder cannot be watched (any more); nothing more comes.
class GdtFolderWatch : public QObject {
  Q_OBJECT
signals:
  void fileEvent(const QString& type, const QString& path);
  void failed(const QString& error);  // the folder cannot be watched
  void closed();                      // the folder went away; nothing more comes
};

// The file-system calls of the GDT import and its watcher. The import folder is often a share
// that may stop answering, so none of them may block the UI thread: the application's folder
// runs them on a worker, and every call's wait is bounded here (TimeoutError after kCallLimit,
// the call's own failures as StorageError).
class GdtImportFolder {
public:
  static constexpr std::chrono::seconds kCallLimit{10};

  explicit GdtImportFolder(Clock& clock) : clock_(clock) {}
  virtual ~GdtImportFolder() = default;

  // Whether `folder` is a folder, made with its parents first when `create` is set.
  QCoro::Task<GdtFolderCheck> check(QString folder, bool create);
  // The files of `folder` in name order.
  QCoro::Task<QList<GdtFolderEntry>> list(QString folder);
  // One look at an import file (gdtFileLook).
  QCoro::Task<GdtFileLook> look(QString path, QString encoding);
  // One move attempt (moveGdtFileOnce) at `time`.
  QCoro::Task<GdtMoveAttempt> moveOnce(QString path, QString folder, QDateTime time);
  // Appends to the error log in `folder` (appendGdtErrorLog).
  QCoro::Task<> appendErrorLog(QString folder, QByteArray block);
  // Watches `folder`; a failure to start arrives as `failed`.
  virtual std::unique_ptr<GdtFolderWatch> watch(const QString& folder) = 0;

protected:
  // The calls themselves, answered on the calling thread; they may throw StorageError.
  virtual QCoro::Task<GdtFolderCheck> runCheck(QString folder, bool create) = 0;
  virtual QCoro::Task<QList<GdtFolderEntry>> runList(QString folder) = 0;
  virtual QCoro::Task<GdtFileLook> runLook(QString path, QString encoding) = 0;
  virtual QCoro::Task<GdtMoveAttempt> runMove(QString path, QString folder, QDateTime time) = 0;
  virtual QCoro::Task<> runAppend(QString folder, QByteArray block) = 0;

private:
  Clock& clock_;
};

// The calls as they run on a worker (or, in tests, in place): plain file work, no log lines
// (the log hook belongs to the UI thread).
GdtFolderCheck checkGdtFolder(const QString& folder, bool create);
QList<GdtFolderEntry> listGdtFolder(const QString& folder);

}  // namespace tirva
