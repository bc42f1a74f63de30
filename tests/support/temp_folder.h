#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace tirva::test {

// A temporary folder that stands in for a user's folders (APPDATA, TEMP and the like) during
// one test; the variables are restored and the folder removed afterwards.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();

  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

  // Points the environment variable `name` at a sub-folder of this folder (created).
  QString bindVariable(const QByteArray& name, const QString& subFolder);

  // Writes the file `name` of this folder with `bytes`, replacing it; answers its path.
  QString write(const QString& name, const QByteArray& bytes) const;

private:
  QTemporaryDir dir_;
  QList<QPair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace tirva::test
