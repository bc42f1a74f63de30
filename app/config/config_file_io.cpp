/*
 * Reads a JSON object from a file and replaces files as a whole, turning file errors into
 * exceptions that carry the path and Qt's reason.
 */
#include "app/config/config_file_io.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/errors.h"

#include <QFile>
#include <QSaveFile>

namespace tirva {

namespace {

std::function<void()>& beforeReplaceHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

Json readJsonObjectFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw StorageError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
  return config_json::decodeObjectText(file.readAll(), QStringLiteral("The file"));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // Never fall back to writing the target in place: that is what loses data on a crash.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) {
    throw StorageError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
  // Flushing here brings buffered write errors out before the hook runs and the target is touched.
  // A short write counts as a failure too.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    throw StorageError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
  // If the hook throws, commit is never reached, and the QSaveFile destructor discards the
  // temporary file and leaves the target as it was.
  if (beforeReplaceHook()) beforeReplaceHook()();
  // The new content appears under the target path only through this call.
  if (!file.commit()) {
    throw StorageError(QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
}

void setBeforeReplaceHookForTesting(std::function<void()> hook) {
  beforeReplaceHook() = std::move(hook);
}

}  // namespace tirva
