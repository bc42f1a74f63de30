#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/patients/patient_import_result.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class GdtImportFolder;
struct GdtImportRead;

// Opens the patient of one file (the patient import service); never throws.
using GdtImportPatient = std::function<QCoro::Task<PatientImportResult>(
    QString identity, std::optional<QString> insuranceType)>;
// The error toast with the given text, when a screen shows.
using GdtShowError = std::function<void(const QString& text)>;
// The user's text of a translation key, with its parameters filled in.
using GdtTranslate =
    std::function<QString(const QString& key, const QMap<QString, QString>& parameters)>;

// What one file is processed with: the configuration of the watcher's last start or reload,
// its import, and whether the watcher has let the file go (stopped, or restarted and handed
// the file anew): a file still settling, or waiting for its turn, is then dropped.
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
// An imported file that can be moved neither into the archive nor into the quarantine is not
// imported again while its content stays (the user is told once).
// Every file settles on its own, so one still being written holds up no other; what follows
// (import, archive, quarantine) runs for one file at a time, the others waiting whole and
// looked at anew until its turn comes. The user is told at most once every 300 s per file.
class GdtFileProcessor {
public:
  static constexpr qint64 kFileBlockMs = 5000;
  static constexpr qint64 kDuplicateWindowMs = 30'000;
  static constexpr qint64 kToastQuietMs = 300'000;
  static constexpr int kToastMs = 5000;

  // Every file-system call goes through `files`.
  GdtFileProcessor(Clock& clock, GdtImportFolder& files, GdtShowError showError,
                   GdtTranslate translate);

  // Completes when the file's run has ended; never fails toward the caller.
  QCoro::Task<> processFile(QString path, GdtProcessing processing);

  // Whether a file's run is still going on (settling, waiting for its turn, or handled).
  bool isProcessing() const { return runningFiles_ > 0; }

  // The file keys, payloads in progress and recent imports are forgotten (reload, dispose);
  // the times of the error toasts and the imports that could not be moved are kept for the run.
  void clearImportState();

  // The path normalised, backslashes as "/", in lower case.
  static QString fileKey(const QString& path);

private:
  QCoro::Task<> handle(QString path, GdtProcessing processing, GdtImportRead read,
                       QString& payloadMark);
  QCoro::Task<> reject(QString path, GdtProcessing processing, QString error, qint64 size,
                       QString toastText);
  QCoro::Task<bool> archive(QString path, FileTransferConfiguration config);
  // After an import: into the archive, else the quarantine, else marked as stuck.
  QCoro::Task<> takeOutImported(QString path, FileTransferConfiguration config, QString payload);
  QCoro::Task<bool> quarantine(QString path, FileTransferConfiguration config);
  bool toastDue(const QString& fileKey);
  void pruneRecentImports();

  Clock& clock_;
  GdtImportFolder& files_;
  GdtShowError showError_;
  GdtTranslate translate_;
  QHash<QString, quint64> filesInProgress_;  // file key -> the run that holds it
  quint64 lastRun_ = 0;
  int runningFiles_ = 0;
  bool handling_ = false;  // a file is being imported, archived or quarantined
  QSet<QString> payloadsInProgress_;
  QHash<QString, qint64> recentImports_;
  QHash<QString, qint64> toastTimes_;
  QHash<QString, QString> stuckImports_;  // payload key -> the archive folder that failed
  QSet<QString> toldNotMoved_;            // file keys
  QObject timers_;                        // context of the file keys' release
};

}  // namespace tirva
