/*
 * Provides a temporary folder and points environment variables into it, saving what they held so
 * that the destructor can put it back.
 */
#include "tests/support/temp_folder.h"

#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva::test {

TempFolder::TempFolder() = default;

TempFolder::~TempFolder() {
  // This runs before the member `dir_` removes the folder.
  for (const auto& [name, value] : saved_) {
    if (value) {
      qputenv(name.constData(), *value);
    } else {
      qunsetenv(name.constData());
    }
  }
}

QString TempFolder::bindVariable(const QByteArray& name, const QString& subFolder) {
  // An unset variable is saved as nullopt, so it is unset again later instead of being left empty.
  saved_.append({name, qEnvironmentVariableIsSet(name.constData())
                           ? std::optional<QByteArray>(qgetenv(name.constData()))
                           : std::nullopt});
  const QString folder = dir_.filePath(subFolder);
  QDir().mkpath(folder);
  qputenv(name.constData(), QFile::encodeName(folder));
  return folder;
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
  const QString path = dir_.filePath(name);
  writeFile(path, bytes);
  return path;
}

}  // namespace tirva::test
