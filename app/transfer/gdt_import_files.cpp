#include "app/transfer/gdt_import_files.h"

#include "app/platform/clock.h"
#include "app/platform/log.h"
#include "app/transfer/gdt_import_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 3;
constexpr auto kSettle = 200ms;
constexpr int kRawContentLimit = 2000;

const QString kImportFilesLog = QStringLiteral("GDTFileWatcherService: ");

QString isoMilliseconds(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

struct FileState {
  bool exists = false;
  qint64 size = 0;
  QDateTime modified;
  bool operator==(const FileState&) const = default;
};

FileState fileState(const QString& path) {
  const QFileInfo info(path);
  return {info.exists(), info.exists() ? info.size() : 0, info.lastModified()};
}

}  // namespace

QString archivedGdtFileName(const QString& fileName, const QDateTime& time) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  return stem + QLatin1Char('_') +
         isoMilliseconds(time).replace(QLatin1Char(':'), QLatin1Char('-')) + extension;
}

QCoro::Task<GdtFileRead> readGdtImportFile(Clock& clock, QString path, QString encoding) {
  const FileState before = fileState(path);
  if (before.size > kMaxGdtImportFileBytes)
    co_return GdtFileRead{QStringLiteral("GDT file too large: %1 bytes (at most %2)")
                              .arg(before.size)
                              .arg(kMaxGdtImportFileBytes),
                          std::nullopt};
  co_await clock.sleep(kSettle);
  if (fileState(path) != before) co_return GdtFileRead{{}, {}, true};
  QByteArray bytes;
  for (int attempt = 1;; ++attempt) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      bytes = file.read(kMaxGdtImportFileBytes + 1);
      break;
    }
    logWarning(kImportFilesLog + QStringLiteral("File lock attempt %1/%2: ").arg(attempt).arg(kAttempts) +
               file.errorString());
    if (attempt == kAttempts) {
      logWarning(kImportFilesLog + QStringLiteral("Failed to read file after 3 attempts"));
      co_return GdtFileRead{
          QStringLiteral("File lock error after %1 attempts: ").arg(kAttempts) + file.errorString(),
          std::nullopt};
    }
    co_await clock.sleep(attempt * 100ms);
  }
  const FileState after = fileState(path);
  if (after != before || after.size != bytes.size()) co_return GdtFileRead{{}, {}, true};
  try {
    co_return GdtFileRead{std::nullopt, decodeGdtImportText(bytes, encoding)};
  } catch (const GdtFormatError& error) {
    logWarning(kImportFilesLog + QStringLiteral("Error reading/parsing file: ") + error.logText());
    co_return GdtFileRead{error.message(), std::nullopt};
  }
}

QCoro::Task<bool> moveGdtFile(Clock& clock, QString path, QString folder) {
  const QString name = QFileInfo(path).fileName();
  if (!QDir().mkpath(folder)) {
    logWarning(kImportFilesLog + QStringLiteral("Error moving file: cannot create ") + folder);
    co_return false;
  }
  if (!QFileInfo::exists(path)) {
    logInfo(kImportFilesLog + QStringLiteral("Source file already missing, move skipped: ") + name);
    co_return true;
  }
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // The name is taken anew for every attempt, and QFile::rename never replaces a file (it
    // copies and removes the source itself where a plain rename cannot cross file systems).
    const QString target = QDir(folder).filePath(archivedGdtFileName(name, clock.now()));
    QFile file(path);
    if (file.rename(target)) {
      logInfo(kImportFilesLog + QStringLiteral("Moved file to: ") + target);
      co_return true;
    }
    logWarning(kImportFilesLog +
               QStringLiteral("Rename move attempt %1/%2 failed for ").arg(attempt).arg(kAttempts) +
               name + QStringLiteral(": ") + file.errorString());
    if (attempt < kAttempts) co_await clock.sleep(attempt * 150ms);
  }
  logWarning(kImportFilesLog + QStringLiteral("Failed to move after %1 attempts: ").arg(kAttempts) + name);
  co_return false;
}

QString gdtErrorLogBlock(const QDateTime& time, const QString& path, const QString& encoding,
                         const QString& error, const std::optional<QString>& content) {
  const QString rule = QString(60, QLatin1Char('='));
  QString block = rule + QLatin1Char('\n');
  block += QStringLiteral("Timestamp: ") + isoMilliseconds(time) + QLatin1Char('\n');
  block += QStringLiteral("File: ") + QFileInfo(path).fileName() + QLatin1Char('\n');
  block += QStringLiteral("Path: ") + path + QLatin1Char('\n');
  block += QStringLiteral("Encoding: ") + encoding + QLatin1Char('\n');
  block += QStringLiteral("Error: ") + error + QLatin1Char('\n');
  if (content) {
    block += QLatin1Char('\n');
    block += content->size() < kRawContentLimit
                 ? QStringLiteral("Raw Content:\n") + *content
                 : QStringLiteral("Raw Content (truncated to first 2000 chars):\n") +
                       content->left(kRawContentLimit);
    block += QLatin1Char('\n');
  }
  return block + rule + QStringLiteral("\n\n");
}

void appendGdtErrorLog(const QString& folder, const QString& block) {
  const QString logPath = QDir(folder).filePath(kGdtErrorLogName);
  QFile file(logPath);
  if (!QDir().mkpath(folder) || !file.open(QIODevice::Append)) {
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: ") + file.errorString());
    return;
  }
  if (file.write(block.toUtf8()) < 0) {
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: ") + file.errorString());
    return;
  }
  logInfo(kImportFilesLog + QStringLiteral("Error logged to ") + logPath);
}

}  // namespace tirva
