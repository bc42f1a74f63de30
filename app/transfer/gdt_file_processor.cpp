/*
 * Takes one import file through its run: processFile claims the file by its key, waits until it
 * has been read whole, then passes the result to handle, which decides whether the patient is
 * opened and where the file goes. Files settle side by side, but handling_ lets one at a time past
 * the read. Repeats are caught by content instead of path, in three memories: payloads in
 * progress, recent imports, and imports whose file could not be moved. The turn and the payload
 * mark are given back at the end of processFile, after success and error alike.
 */
#include "app/transfer/gdt_file_processor.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/transfer/gdt_import_files.h"
#include "app/transfer/gdt_import_identity.h"
#include "app/transfer/gdt_import_read.h"

#include <QDir>
#include <QFileInfo>

namespace tirva {

namespace {

const QString kProcessorLog = QStringLiteral("GDTFileWatcherService: ");
const QString kMissingIdentity =
    QStringLiteral("Missing required patient identity fields (3000, 3101, 3102, or 3103)");

QString fileNameOf(const QString& path) {
  return QFileInfo(path).fileName();
}

}  // namespace

GdtFileProcessor::GdtFileProcessor(Clock& clock, GdtImportFolder& files, GdtShowError showError,
                                   GdtTranslate translate)
    : clock_(clock),
      files_(files),
      showError_(std::move(showError)),
      translate_(std::move(translate)) {}

// Two spellings of a path give one key: "C:\Import\.\A.GDT" becomes "C:/Import/./A.GDT", then
// "C:/Import/A.GDT", then "c:/import/a.gdt".
QString GdtFileProcessor::fileKey(const QString& path) {
  QString key = path;
  return QDir::cleanPath(key.replace(QLatin1Char('\\'), QLatin1Char('/'))).toLower();
}

// Dropping the file keys lets a new watch start a run for a file whose old run has not ended yet.
// runningFiles_ and handling_ stay, since the runs still under way give those back themselves.
void GdtFileProcessor::clearImportState() {
  filesInProgress_.clear();
  payloadsInProgress_.clear();
  recentImports_.clear();
}

QCoro::Task<> GdtFileProcessor::processFile(QString path, GdtProcessing processing) {
  const QString name = fileNameOf(path);
  const QString key = fileKey(path);
  if (filesInProgress_.contains(key)) {
    logInfo(kProcessorLog + QStringLiteral("File already being processed: ") + name);
    co_return;
  }
  const quint64 run = ++lastRun_;
  filesInProgress_.insert(key, run);
  ++runningFiles_;
  logInfo(kProcessorLog + QStringLiteral("Processing file: ") + name);
  QString payloadMark;
  bool tookTurn = false;
  // Asked once the file is whole: what follows runs for one file at a time.
  const auto takeTurn = [this, &tookTurn] {
    // Nothing suspends between test and set, so two runs cannot both take the turn.
    if (handling_) return false;
    handling_ = tookTurn = true;
    return true;
  };
  try {
    const GdtImportRead read = co_await readSettledGdtFile(
        clock_, files_, path, processing.config.encoding, processing.stopped, takeTurn);
    co_await handle(path, processing, read, payloadMark);
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logWarning(kProcessorLog + QStringLiteral("Error processing file ") + name +
               QStringLiteral(": ") + errorTypeName(std::current_exception()));
    if (toastDue(key)) showError_(QStringLiteral("Error processing GDT file: ") + error);
  }
  // A run that ended before its turn must leave handling_ alone, as another run may hold it.
  if (tookTurn) handling_ = false;
  --runningFiles_;
  if (!payloadMark.isEmpty()) payloadsInProgress_.remove(payloadMark);
  // Blocked a little longer: the writer's last events must not start a second run. A reload
  // may have let this run go and handed the file to a new one, whose mark stays.
  clock_.singleShot(std::chrono::milliseconds(kFileBlockMs), &timers_, [this, key, run] {
    // Run 3 let go by a reload, run 7 now holding the key: 7 is not 3, so the late timer of run 3
    // leaves the mark. An absent key gives 0, which matches no run, as they count from 1.
    if (filesInProgress_.value(key) == run) filesInProgress_.remove(key);
  });
}

QCoro::Task<> GdtFileProcessor::handle(QString path, GdtProcessing processing, GdtImportRead read,
                                       QString& payloadMark) {
  const QString name = fileNameOf(path);
  // Of the outcomes that end the run here, only unreadable tries to move the file; after the
  // others a file still in the folder can be taken up by a later scan.
  switch (read.outcome) {
    case GdtImportRead::Outcome::stopped:
      co_return;
    case GdtImportRead::Outcome::gone:
      logInfo(kProcessorLog + QStringLiteral("File gone before it could be read: ") + name);
      co_return;
    case GdtImportRead::Outcome::notAPlainFile:
      logWarning(kProcessorLog + QStringLiteral("Ignoring link or special file, not read: ") +
                 name);
      co_return;
    case GdtImportRead::Outcome::stillChanging:
      logInfo(kProcessorLog + QStringLiteral("File still being written, left for the next look: ") +
              name);
      co_return;
    case GdtImportRead::Outcome::noTurn:
      logInfo(kProcessorLog + QStringLiteral("Other files took long, left for the next look: ") +
              name);
      co_return;
    case GdtImportRead::Outcome::unreadable:
      logWarning(kProcessorLog + QStringLiteral("Error reading/parsing file: ") + read.error);
      logWarning(kProcessorLog + QStringLiteral("Failed to parse file: ") + name);
      co_await reject(path, processing, read.error, read.size,
                      QStringLiteral("Failed to parse GDT file: ") + name);
      co_return;
    case GdtImportRead::Outcome::usable:
      break;
  }
  if (!read.text.note.isEmpty())
    logWarning(kProcessorLog + QStringLiteral("Read as ") + read.text.encoding +
               QStringLiteral(" (") + read.text.note + QStringLiteral("): ") + name);
  if (read.parsed.droppedControlCharacters > 0)
    logWarning(kProcessorLog +
               QStringLiteral("Dropped %1 control characters from the values of: ")
                   .arg(read.parsed.droppedControlCharacters) +
               name);
  const GDTRecord& record = read.parsed.record;
  const QString identity = gdtPatientIdentity(record);
  if (identity.isEmpty()) {
    logWarning(kProcessorLog + QStringLiteral("Missing patient identity fields in: ") + name);
    co_await reject(path, processing, kMissingIdentity, read.size,
                    QStringLiteral("Missing patient data in GDT file"));
    co_return;
  }
  // Built from identity and text without the path, so the same content under two file names counts
  // as one payload.
  const QString payload = gdtPayloadKey(identity, read.text.text);
  if (payloadsInProgress_.contains(payload)) {
    logInfo(kProcessorLog +
            QStringLiteral("Payload already being processed, skipping duplicate: ") + name);
    co_return;
  }
  // Has to come before the lookup, which tests for presence and not for age. A hit is archived
  // without opening the patient a second time.
  pruneRecentImports();
  if (recentImports_.contains(payload)) {
    logInfo(kProcessorLog + QStringLiteral("Duplicate payload detected, skipping import for: ") +
            name);
    co_await archive(path, processing.config);
    co_return;
  }
  // Comes into play when the recent mark is gone, after 30 s or after clearImportState, which
  // keeps the stuck ones.
  if (const auto stuck = stuckImports_.constFind(payload); stuck != stuckImports_.cend()) {
    logInfo(kProcessorLog + QStringLiteral("Imported before and not moved, not imported again: ") +
            name);
    // Moved once more only with another archive folder than the one that failed.
    if (*stuck != processing.config.archiveFolder && co_await archive(path, processing.config))
      stuckImports_.remove(payload);
    co_return;
  }
  // payloadMark is filled only by the run that set the mark. A duplicate that returned above
  // leaves it empty, so its cleanup does not remove the mark of the run still importing.
  payloadsInProgress_.insert(payload);
  payloadMark = payload;
  const PatientImportResult result =
      co_await processing.importPatient(identity, gdtInsuranceType(record));
  // Neither noted as recent nor moved, so a later scan tries again. The file key is held for 5 s
  // more, so rescan ticks within that time are turned away.
  if (!result.success) {
    logWarning(kProcessorLog + QStringLiteral("Navigation failed, keeping file: ") + name +
               QStringLiteral(" (") + result.errorMessage.value_or(QString()) + QLatin1Char(')'));
    co_return;
  }
  // Takes over from payloadsInProgress_, which drops the payload when the run ends; noted whether
  // or not the move below works.
  recentImports_.insert(payload, clock_.elapsedMs());
  co_await takeOutImported(path, processing.config, payload);
  logInfo(kProcessorLog + QStringLiteral("Successfully processed: ") + name);
}

QCoro::Task<> GdtFileProcessor::takeOutImported(QString path, FileTransferConfiguration config,
                                                QString payload) {
  // The quarantine is tried only when archiving returned false. Without an archive folder both
  // return false, and the payload is remembered with an empty folder name; a folder set later
  // differs from it, so the move is tried again.
  if (co_await archive(path, config) || co_await quarantine(path, config)) co_return;
  // Left in the import folder: every later scan would open the patient again once the
  // duplicate window has passed.
  stuckImports_.insert(payload, config.archiveFolder);
  const QString name = fileNameOf(path);
  logWarning(kProcessorLog +
             QStringLiteral("Imported file could not be moved, it is not "
                            "imported again while it stays the same: ") +
             name);
  const QString key = fileKey(path);
  if (config.archiveFolder.isEmpty() || toldNotMoved_.contains(key)) co_return;
  toldNotMoved_.insert(key);
  showError_(
      translate_(QStringLiteral("gdt.toast.error.notMoved"), {{QStringLiteral("name"), name}}));
}

QCoro::Task<> GdtFileProcessor::reject(QString path, GdtProcessing processing, QString error,
                                       qint64 size, QString toastText) {
  const FileTransferConfiguration& config = processing.config;
  // Asked once and kept, because toastDue notes the time when it says yes, and a second call would
  // say no. While the quarantine fails, later scans come through here again: the move is tried
  // each time, the log entry and the toast wait for the quiet time to pass.
  const bool due = toastDue(fileKey(path));
  if (due) {
    if (config.archiveFolder.isEmpty())
      logWarning(kProcessorLog +
                 QStringLiteral("Archive folder not configured, skipping error log"));
    else
      co_await writeGdtErrorLog(files_, config.archiveFolder,
                                gdtErrorLogBlock(clock_.now(), path, size, config.encoding, error));
  }
  if (!co_await quarantine(path, config))
    logWarning(kProcessorLog + QStringLiteral("Quarantine failed, file stays in import folder: ") +
               fileNameOf(path));
  if (due) showError_(toastText);
}

QCoro::Task<bool> GdtFileProcessor::archive(QString path, FileTransferConfiguration config) {
  if (config.archiveFolder.isEmpty()) {
    logWarning(kProcessorLog + QStringLiteral("Archive folder not configured, skipping archiving"));
    co_return false;
  }
  co_return co_await moveGdtFile(clock_, files_, path, config.archiveFolder);
}

QCoro::Task<bool> GdtFileProcessor::quarantine(QString path, FileTransferConfiguration config) {
  if (config.archiveFolder.isEmpty()) {
    logWarning(kProcessorLog + QStringLiteral("Archive folder not configured, cannot quarantine"));
    co_return false;
  }
  co_return co_await moveGdtFile(clock_, files_, path,
                                 QDir(config.archiveFolder).filePath(kGdtQuarantineFolder));
}

// Says yes and starts the quiet time in one step. A refused call does not extend it: after a toast
// at 0 ms, one at 300000 ms is still held back and one at 300001 ms is due.
bool GdtFileProcessor::toastDue(const QString& fileKey) {
  const qint64 now = clock_.elapsedMs();
  toastTimes_.removeIf([now](QHash<QString, qint64>::iterator entry) {
    return now - entry.value() > kToastQuietMs;
  });
  if (toastTimes_.contains(fileKey)) return false;
  toastTimes_.insert(fileKey, now);
  return true;
}

// An import noted at 0 ms still counts as recent at 30000 ms and is dropped at 30001 ms.
void GdtFileProcessor::pruneRecentImports() {
  const qint64 now = clock_.elapsedMs();
  recentImports_.removeIf([now](QHash<QString, qint64>::iterator entry) {
    return now - entry.value() > kDuplicateWindowMs;
  });
}

}  // namespace tirva
