#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/patients/patient_import_result.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// Opens the patient of one file (the patient import service); never throws.
using GdtImportPatient = std::function<QCoro::Task<PatientImportResult>(
    QString identity, std::optional<QString> insuranceType)>;
// The error toast with the given text, when a screen shows.
using GdtShowError = std::function<void(const QString& text)>;

// What one file is processed with: the configuration of the watcher's last start or reload,
// its import, and whether the watcher has stopped (a file still settling is then let go).
struct GdtProcessing {
  FileTransferConfiguration config;
  GdtImportPatient importPatient;
  std::function<bool()> stopped;
};

// One GDT file from the import folder to its end: read once it is whole (GdtSettleRule),
// parse, take the identity, drop duplicates, open the patient, then archive it; a file that
// stays unchanged and still cannot be used goes into the quarantine folder "errors" with an
// error log entry. A file is moved only once its outcome is decided; a failed import, an
// error or a file still being written leave it for the next scan, and links are never read.
// The user is told at most once every 300 s per file.
class GdtFileProcessor {
public:
  static constexpr qint64 kFileBlockMs = 5000;
  static constexpr qint64 kDuplicateWindowMs = 30'000;
  static constexpr qint64 kToastQuietMs = 300'000;
  static constexpr int kToastMs = 5000;

  GdtFileProcessor(Clock& clock, GdtShowError showError);

  // Never fails toward the caller.
  QCoro::Task<> processFile(QString path, GdtProcessing processing);

  // The file keys, payloads in progress and recent imports are forgotten (reload, dispose);
  // the times of the error toasts are kept for the run.
  void clearImportState();

  // The path normalised, backslashes as "/", in lower case.
  static QString fileKey(const QString& path);

private:
  QCoro::Task<> handle(QString path, const GdtProcessing& processing, QString& payloadMark);
  QCoro::Task<> reject(QString path, const GdtProcessing& processing, QString error, qint64 size,
                       QString toastText);
  QCoro::Task<> archive(const QString& path, const FileTransferConfiguration& config);
  QCoro::Task<bool> quarantine(const QString& path, const FileTransferConfiguration& config);
  bool toastDue(const QString& fileKey);
  void pruneRecentImports();

  Clock& clock_;
  GdtShowError showError_;
  QSet<QString> filesInProgress_;
  QSet<QString> payloadsInProgress_;
  QHash<QString, qint64> recentImports_;
  QHash<QString, qint64> toastTimes_;
  QObject timers_;  // context of the file keys' release
};

}  // namespace tirva
