/*
 * Puts the bytes under a temporary name and gives them their final name by a rename, either
 * replacing the one target or trying numbered names until one is free. The names are checked
 * before the folder is created, so a refused name leaves nothing on the disk. Each step reports
 * failure by throwing, and the temporary file object in the main function then cleans up.
 */
#include "app/transfer/export_file_writer.h"

#include "app/platform/base/errors.h"
#include "app/platform/storage/file_publish.h"
#include "app/transfer/export_argument_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tirva {

namespace {

// Returned by reference, so the setter and the writer share one hook.
std::function<void()>& beforePublishHook() {
  static std::function<void()> hook;
  return hook;
}

// Outside input (a restored or proposed configuration) must not turn a name into a path.
void requirePlainName(const QString& part, const char* what) {
  // Refused on every platform, not only where they are special: "a/b", "a\b" and "C:a" all throw.
  // An empty part passes.
  static const QString kPathCharacters = QStringLiteral("/\\:");
  for (const QChar character : part) {
    if (kPathCharacters.contains(character)) {
      throw ExportArgumentError(QStringLiteral("The export %1 must be a plain file name, got: ")
                                    .arg(QLatin1String(what)) +
                                part);
    }
  }
}

[[noreturn]] void writeFailed(const QString& what, const QString& path, const QString& reason) {
  throw StorageError(what + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
}

// An existing folder counts as success for mkpath, so repeated exports pass.
void createFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) {
    writeFailed(QStringLiteral("Cannot create the export folder "), folder,
                QStringLiteral("permission denied or not a folder"));
  }
}

// The complete bytes under a temporary name in `folder`, flushed to the disk and closed.
void writeTemporary(QTemporaryFile& file, const QString& folder, const QByteArray& bytes) {
  // In the target folder itself, since a rename in one step needs both names on the same file
  // system. Qt replaces the X's with a unique part.
  file.setFileTemplate(QDir(folder).filePath(QStringLiteral(".tirva-export-XXXXXX.tmp")));
  if (!file.open()) {
    writeFailed(QStringLiteral("Cannot write in the export folder "), folder, file.errorString());
  }
  // The count is -1 on an error and smaller on a short write; the comparison catches both.
  if (file.write(bytes) != bytes.size()) {
    writeFailed(QStringLiteral("Cannot write in the export folder "), folder, file.errorString());
  }
  // Has to come before the rename, or a crash could leave the final name on incomplete content.
  syncToStorage(file);
  file.close();
}

QString publishReplacing(const QString& temporary, const QString& target) {
  renameFile(temporary, target, RenameMode::replaceExisting);
  return target;
}

QString publishNumbered(const QString& temporary, const ExportFileRequest& request,
                        const QString& extension) {
  const QDir folder(request.folder);
  // For prefix "A" and extension ".txt" the names run A.txt, A(1).txt, up to A(9999).txt: 10000
  // tries in all.
  for (int number = 0; number <= kMaxExportFileNumber; ++number) {
    const QString candidate =
        folder.filePath(numberedExportName(request.prefix, extension, number));
    // The check only saves a rename for names known to be taken; the rename decides.
    if (QFileInfo::exists(candidate)) continue;
    // When another writer takes the name after the check, the existing file stays and the loop
    // goes on with the next number.
    if (renameFile(temporary, candidate, RenameMode::keepExisting) == RenameOutcome::renamed) {
      return candidate;
    }
  }
  throw StorageError(QStringLiteral("Too many export files exist. Please clean up export folder."));
}

}  // namespace

QString normalizedExportExtension(const QString& extension) {
  if (extension.isEmpty() || extension.startsWith(u'.')) return extension;
  return u'.' + extension;
}

// Adds no dot of its own, so the extension must already be normalised: "A", ".txt" and 2 give
// "A(2).txt".
QString numberedExportName(const QString& prefix, const QString& extension, int number) {
  if (number == 0) return prefix + extension;
  return prefix + u'(' + QString::number(number) + u')' + extension;
}

QString writeExportFile(const ExportFileRequest& request, const std::atomic_bool& abandoned) {
  requirePlainName(request.prefix, "prefix");
  requirePlainName(request.extension, "extension");
  const QString extension = normalizedExportExtension(request.extension);
  createFolder(request.folder);
  QTemporaryFile file;  // removes the temporary name on every way out but a published one
  writeTemporary(file, request.folder, request.bytes);
  if (beforePublishHook()) beforePublishHook()();
  // Read as late as possible, directly before the rename. The throw leaves the temporary file to
  // the destructor of `file`.
  if (abandoned) throw StorageError(QStringLiteral("The export was abandoned before it was saved"));
  const QString path =
      request.replace ? publishReplacing(file.fileName(),
                                         QDir(request.folder).filePath(request.prefix + extension))
                      : publishNumbered(file.fileName(), request, extension);
  // Only after a successful rename: switched off earlier, a failed publish would leave the
  // temporary file in the folder.
  file.setAutoRemove(false);
  return QDir::toNativeSeparators(path);
}

void setBeforeExportPublishHookForTesting(std::function<void()> hook) {
  beforePublishHook() = std::move(hook);
}

}  // namespace tirva
