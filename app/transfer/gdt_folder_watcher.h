#pragma once

#include "app/transfer/gdt_import_folder.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QString>

#include <utility>

class QThread;

namespace tirva {

// The platform's watcher of one folder, as events per file, found by comparing the folder's
// listing at each change notice (links left out). Works in the thread it lives in: `start`
// there adds the folder and takes the first listing (a failure is told from the event loop); a folder that cannot be watched is `failed`,
// one that goes away `closed`.
class GdtFolderChanges : public GdtFolderWatch {
  Q_OBJECT
public:
  explicit GdtFolderChanges(QString folder);
  void start();

private:
  using Listing = QHash<QString, std::pair<qint64, qint64>>;
  Listing list() const;
  void compare();

  QString folder_;
  QFileSystemWatcher* watcher_ = nullptr;  // made by start, in the thread that watches
  Listing listing_;
};

// GdtFolderChanges on a thread of its own, so that neither adding a folder of a share that
// stops answering nor listing it blocks the UI thread; the events arrive in the owner's thread.
// Going away stops the thread without waiting for it.
class ThreadedGdtFolderWatch : public GdtFolderWatch {
  Q_OBJECT
public:
  explicit ThreadedGdtFolderWatch(const QString& folder);
  ~ThreadedGdtFolderWatch() override;

private:
  QThread* thread_;
  GdtFolderChanges* changes_;
};

}  // namespace tirva
