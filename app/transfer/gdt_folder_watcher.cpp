#include "app/transfer/gdt_folder_watcher.h"

#include "app/platform/base/errors.h"
#include "app/transfer/gdt_import_files.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace tirva {

GdtFolderWatcher::GdtFolderWatcher(const QString& folder) : folder_(folder) {
  if (!watcher_.addPath(folder))
    throw StorageError(QStringLiteral("cannot watch the folder ") + folder);
  listing_ = list();
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &GdtFolderWatcher::compare);
}

GdtFolderWatcher::Listing GdtFolderWatcher::list() const {
  Listing listing;
  for (const QFileInfo& info : QDir(folder_).entryInfoList(kGdtImportListing))
    listing.insert(info.absoluteFilePath(), {info.size(), info.lastModified()});
  return listing;
}

void GdtFolderWatcher::compare() {
  if (!watcher_.directories().contains(folder_)) {
    emit closed();
    return;
  }
  const Listing current = list();
  const Listing previous = std::exchange(listing_, current);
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

}  // namespace tirva
