/*
 * Turns the platform's bare notice that a folder changed into events per file, by keeping the last
 * listing and comparing a fresh one with it. The threaded class gives this work to a second object
 * on another thread and passes its signals on. That object's start runs once the thread is up, so
 * the watcher is made, and the listing kept, in the thread that uses them.
 */
#include "app/transfer/gdt_folder_watcher.h"

#include <QThread>

#include <utility>

namespace tirva {

GdtFolderChanges::GdtFolderChanges(QString folder) : folder_(std::move(folder)) {}

void GdtFolderChanges::start() {
  watcher_ = new QFileSystemWatcher(this);
  if (!watcher_->addPath(folder_)) {
    // From the event loop, so that an owner that connects after starting hears it.
    QMetaObject::invokeMethod(
        this, [this] { emit failed(QStringLiteral("cannot watch the folder ") + folder_); },
        Qt::QueuedConnection);
    return;
  }
  // The first listing is a baseline taken without events: files already in the folder are not told
  // as added.
  listing_ = list();
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &GdtFolderChanges::compare);
}

GdtFolderChanges::Listing GdtFolderChanges::list() const {
  Listing listing;
  for (const GdtFolderEntry& entry : listGdtFolder(folder_))
    listing.insert(entry.path, {entry.size, entry.modifiedMs});
  return listing;
}

void GdtFolderChanges::compare() {
  // The watcher drops a folder that no longer exists from its own list. Without this check the
  // listing would come back empty and its files would be told as removed.
  if (!watcher_->directories().contains(folder_)) {
    emit closed();
    return;
  }
  const Listing current = list();
  const Listing previous = std::exchange(listing_, current);
  // Paths are the keys, so a renamed file is told as an "add" of the new path and then a "remove"
  // of the old one.
  for (auto it = current.cbegin(); it != current.cend(); ++it) {
    const auto before = previous.constFind(it.key());
    if (before == previous.cend())
      emit fileEvent(QStringLiteral("add"), it.key());
    else if (*before != it.value())
      emit fileEvent(QStringLiteral("modify"), it.key());
  }
  for (auto it = previous.cbegin(); it != previous.cend(); ++it)
    if (!current.contains(it.key())) emit fileEvent(QStringLiteral("remove"), it.key());
}

ThreadedGdtFolderWatch::ThreadedGdtFolderWatch(const QString& folder)
    : thread_(new QThread), changes_(new GdtFolderChanges(folder)) {
  // Possible only because changes_ has no parent; Qt refuses to move an object that has one.
  changes_->moveToThread(thread_);
  connect(changes_, &GdtFolderWatch::fileEvent, this, &GdtFolderWatch::fileEvent);
  connect(changes_, &GdtFolderWatch::failed, this, &GdtFolderWatch::failed);
  connect(changes_, &GdtFolderWatch::closed, this, &GdtFolderWatch::closed);
  connect(thread_, &QThread::started, changes_, &GdtFolderChanges::start);
  // The thread ends once its watcher is gone, and is deleted from the owner's event loop.
  connect(changes_, &QObject::destroyed, thread_, &QThread::quit, Qt::DirectConnection);
  connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
  thread_->start();
}

ThreadedGdtFolderWatch::~ThreadedGdtFolderWatch() {
  disconnect(changes_, nullptr, this, nullptr);
  // Deleted by the event loop of its own thread, where it may be in the middle of a listing; its
  // end then ends the thread.
  changes_->deleteLater();
}

}  // namespace tirva
