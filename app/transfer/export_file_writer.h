#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace tirva {

// The numbering goes no further than "NAME(9999)".
inline constexpr int kMaxExportFileNumber = 9999;

// Empty stays empty; anything else gets one leading ".".
QString normalizedExportExtension(const QString& extension);

// The n-th name of the numbering: prefix + extension for 0, prefix + "(n)" + extension after.
QString numberedExportName(const QString& prefix, const QString& extension, int number);

// One export file to write in a folder.
struct ExportFileRequest {
  QString folder;
  QString prefix;
  QString extension;  // as configured; normalised here
  // true: always the one name prefix + extension, replaced atomically; false: the first free
  // name of the numbering, never replacing a file.
  bool replace = false;
  QByteArray bytes;
};

// Writes the file and answers its path (with the platform's separators). Creates the folder
// with its parents. The bytes go to a temporary name the practice system ignores (hidden,
// ".tmp"), are flushed to the disk, and only then does the file take its final name in one
// step, so no reader ever sees a part of it under that name and two writers never take the
// same name. When `abandoned` is set by then (the caller gave up waiting), the temporary file
// is removed instead. Blocks on the file system: run it off the UI thread. Throws
// ExportArgumentError for a prefix or extension that is not a plain name, StorageError for
// every failure of the file system, and "Too many export files exist. Please clean up export
// folder." when every name of the numbering is taken.
QString writeExportFile(const ExportFileRequest& request, const std::atomic_bool& abandoned);

// Tests: runs after the temporary file is complete, just before it takes its final name. An
// empty hook removes it.
void setBeforeExportPublishHookForTesting(std::function<void()> hook);

}  // namespace tirva
