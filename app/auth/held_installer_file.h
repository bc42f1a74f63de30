#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace tirva {

// A downloaded installer held open from its signature check until it has started, so that
// what was checked is what runs. On Windows the handle shares reading only: no process can
// write, replace or delete the file while it is held. Elsewhere the file lies in a folder only
// its owner can enter. Throws StorageError when the file cannot be opened or read.
class HeldInstallerFile {
public:
  explicit HeldInstallerFile(const QString& path);
  ~HeldInstallerFile();
  HeldInstallerFile(const HeldInstallerFile&) = delete;
  HeldInstallerFile& operator=(const HeldInstallerFile&) = delete;

  // The whole file, read through the held handle.
  QByteArray readAll();

private:
  struct Handle;
  QString path_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace tirva
