#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>

namespace tirva {

// The platform's watcher of one folder, as events per file: "add", "modify" and "remove" with
// the file's path, found by comparing the folder's listing at each change notice (links left
// out). `closed`:
// the folder went away and nothing more will come.
class GdtFolderWatcher : public QObject {
  Q_OBJECT
public:
  // Throws StorageError when the folder cannot be watched.
  explicit GdtFolderWatcher(const QString& folder);

signals:
  void fileEvent(const QString& type, const QString& path);
  void closed();

private:
  using Listing = QHash<QString, std::pair<qint64, QDateTime>>;
  Listing list() const;
  void compare();

  QString folder_;
  QFileSystemWatcher watcher_;
  Listing listing_;
};

}  // namespace tirva
