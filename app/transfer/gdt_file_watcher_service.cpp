/*
 * Finds files in the import folder and hands them to the processor, from two sources: the folder
 * watch's events and a repeated listing. initialize and reload both read mode, configuration and
 * folder, and on success end in takeFolder, which starts a scan, the watch and the rescan timer. A
 * missing configuration or folder, or an exception, leads to a retry through reload. stopWatching
 * raises watch_, so work that waited can compare its own number with it and learn that its watch
 * is over; disposed_ does the same for the whole service.
 */
#include "app/transfer/gdt_file_watcher_service.h"

#include "app/config/hotkey_preferences.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/transfer/gdt_import_folder.h"
#include "app/transfer/gdt_import_name.h"

#include <QFileInfo>

#include <algorithm>

namespace tirva {

namespace {

const QString kLog = QStringLiteral("GDTFileWatcherService: ");
const QString kDefaultPrefix = QStringLiteral("GDT");
const QString kDefaultExtension = QStringLiteral(".gdt");

}  // namespace

bool GDTFileWatcherService::isWatchingMode(const QString& mode) {
  return mode == QLatin1String("file_transfer") || mode == QLatin1String("gdt");
}

// The initialisers read services_, since the parameter has been moved from; this relies on
// services_ being declared before processor_ and the timers.
GDTFileWatcherService::GDTFileWatcherService(GdtImportServices services)
    : services_(std::move(services)),
      processor_(services_.clock, services_.files, services_.showError, services_.translate),
      rescanTimer_(services_.clock.createTimer()),
      restartTimer_(services_.clock.createTimer()),
      retryTimer_(services_.clock.createTimer()) {
  QObject::connect(rescanTimer_.get(), &ClockTimer::timeout, rescanTimer_.get(), [this] {
    // A tick is skipped while a listing is still out, so a slow folder does not pile up scans.
    if (!disposed_ && !rescanRunning_) scanExistingFiles(true);
  });
  QObject::connect(restartTimer_.get(), &ClockTimer::timeout, restartTimer_.get(),
                   [this] { runRestart(restartReason_); });
  QObject::connect(retryTimer_.get(), &ClockTimer::timeout, retryTimer_.get(), [this] {
    if (disposed_) return;
    // Doubled before the reload, so that a reload that fails schedules the longer wait: 30 s
    // becomes 60, 120, 240, then 480 is cut to 300.
    retryDelay_ = std::clamp(retryDelay_ * 2, kFirstRetryDelay, kLongestRetryDelay);
    reload();
  });
}

GDTFileWatcherService::~GDTFileWatcherService() = default;

QCoro::Task<bool> GDTFileWatcherService::watchingModeOn() {
  co_return isWatchingMode(co_await HotkeyPreferences::loadAutomationMode(services_.preferences));
}

void GDTFileWatcherService::renewImport() {
  import_ = services_.makeImport();
}

// Configuration and import are copied, so a run keeps those it started with. The stopped check
// remembers the current number: made with watch_ at 4, it answers true once stopWatching has made
// it 5.
GdtProcessing GDTFileWatcherService::processing() const {
  return GdtProcessing{config_.value_or(FileTransferConfiguration{}), import_,
                       [this, watch = watch_] { return disposed_ || watch != watch_; }};
}

// Clearing disposed_ comes first, as the steps and scheduleRetry give up while it is set. An
// exception becomes a retry, which goes through reload and not through here.
QCoro::Task<> GDTFileWatcherService::initialize() {
  disposed_ = false;
  if (initialized_) {
    logInfo(kLog + QStringLiteral("Already initialized"));
    co_return;
  }
  try {
    co_await initializeSteps();
  } catch (...) {
    logError(kLog + QStringLiteral("Error during initialization: ") +
             describeError(std::current_exception()));
    scheduleRetry(QStringLiteral("Initialization failed"));
  }
}

QCoro::Task<> GDTFileWatcherService::initializeSteps() {
  logInfo(kLog + QStringLiteral("Initializing..."));
  renewImport();
  // A mode without file watching is no failure: no retry is scheduled and a pending one is
  // cancelled. Watching can start later through a reload or another initialize.
  if (!co_await watchingModeOn()) {
    logInfo(kLog + QStringLiteral("Automation mode is not file-watching; watcher disabled"));
    stopWatching();
    cancelRetry(true);
    initialized_ = false;
    co_return;
  }
  config_ = co_await FileTransferConfiguration::load(services_.preferences);
  if (!config_) {
    logWarning(kLog + QStringLiteral("No configuration found, skipping initialization"));
    scheduleRetry(QStringLiteral("No configuration found during init"));
    co_return;
  }
  logInfo(kLog + QStringLiteral("Format is ") + toString(config_->format) +
          QStringLiteral(", import uses GDT parsing"));
  const QString folder = config_->importFolder;
  if (folder.isEmpty()) {
    logWarning(kLog + QStringLiteral("Import folder not configured, skipping initialization"));
    scheduleRetry(QStringLiteral("Import folder not configured during init"));
    co_return;
  }
  const GdtFolderCheck check = co_await services_.files.check(folder, true);
  // Stopped meanwhile (sign-out): the folder is watched no more.
  if (disposed_) co_return;
  if (!check.error.isEmpty())
    logWarning(kLog + QStringLiteral("Could not auto-create import folder: ") + check.error);
  // An error from the check is only logged above; whether the start goes on depends on isFolder.
  if (!check.isFolder) {
    logWarning(kLog + QStringLiteral("Import folder does not exist: ") + folder);
    scheduleRetry(QStringLiteral("Import folder missing during init"));
    co_return;
  }
  takeFolder();
  logInfo(kLog + QStringLiteral("Initialization complete"));
}

QCoro::Task<> GDTFileWatcherService::reload() {
  if (reloadFlight_.isRunning()) logInfo(kLog + QStringLiteral("Reload already in progress"));
  co_await reloadFlight_.run([this] { return runReload(); });
}

// The old watch ends before the first wait, so its events hand over nothing while the new
// configuration is loaded. A failed reload clears initialized_, as initialize would otherwise
// return at once.
QCoro::Task<> GDTFileWatcherService::runReload() {
  try {
    logInfo(kLog + QStringLiteral("Reloading configuration..."));
    // Keeps the grown delay, since this reload may itself be the retry; a reset here would hold
    // the wait at its first step.
    cancelRetry(false);
    stopWatching();
    if (!co_await watchingModeOn()) {
      logInfo(kLog + QStringLiteral(
                         "Automation mode is not file-watching after reload; watcher disabled"));
      cancelRetry(true);
      initialized_ = false;
      co_return;
    }
    // The file keys of the old watch would otherwise refuse the files that the new scan hands
    // over.
    processor_.clearImportState();
    renewImport();
    config_ = co_await FileTransferConfiguration::load(services_.preferences);
    if (!config_) {
      logWarning(kLog + QStringLiteral("No configuration found after reload"));
      initialized_ = false;
      scheduleRetry(QStringLiteral("No configuration found after reload"));
      co_return;
    }
    logInfo(kLog + QStringLiteral("Format is ") + toString(config_->format) +
            QStringLiteral(", import uses GDT parsing"));
    const QString folder = config_->importFolder;
    const bool isFolder =
        !folder.isEmpty() && (co_await services_.files.check(folder, false)).isFolder;
    if (disposed_) co_return;
    if (!isFolder) {
      initialized_ = false;
      if (folder.isEmpty()) {
        logWarning(kLog + QStringLiteral("Import folder not configured after reload"));
        scheduleRetry(QStringLiteral("Import folder not configured after reload"));
      } else {
        logWarning(kLog + QStringLiteral("Import folder does not exist after reload: ") + folder);
        scheduleRetry(QStringLiteral("Import folder missing after reload"));
      }
      co_return;
    }
    takeFolder();
    logInfo(kLog + QStringLiteral("Configuration reloaded successfully"));
  } catch (...) {
    // A preference store that fails must not stop the import for good.
    logError(kLog + QStringLiteral("Error during reload: ") +
             describeError(std::current_exception()));
    initialized_ = false;
    scheduleRetry(QStringLiteral("Reload failed"));
  }
}

// The scan is not awaited: it runs to its first wait, the listing, and goes on later. It stays
// valid because startWatching leaves watch_ unchanged.
void GDTFileWatcherService::takeFolder() {
  scanExistingFiles(false);
  startWatching();
  initialized_ = true;
  cancelRetry(true);
}

// rescanTick only silences the count when nothing was found; otherwise an empty folder would write
// a log line every 2 s.
QCoro::Task<> GDTFileWatcherService::scanExistingFiles(bool rescanTick) {
  if (!config_ || config_->importFolder.isEmpty()) co_return;
  // Must be cleared on each way out from here: the rescan tick skips while it is set, and dispose
  // waits for it.
  rescanRunning_ = true;
  const quint64 watch = watch_;
  try {
    const QList<GdtFolderEntry> entries = co_await services_.files.list(config_->importFolder);
    // Stopped or restarted meanwhile: the next watch scans anew.
    if (disposed_ || watch != watch_) {
      rescanRunning_ = false;
      co_return;
    }
    // config_ is still the one the listing used: runReload replaces it only after stopWatching,
    // and a changed watch_ has returned above.
    QStringList paths;
    for (const GdtFolderEntry& entry : entries)
      if (matchGdtImportName(QFileInfo(entry.path).fileName(), config_->filePrefix,
                             config_->importExtension)
              .matches)
        paths.append(entry.path);
    if (!paths.isEmpty() || !rescanTick)
      logInfo(kLog + QStringLiteral("Found %1 existing GDT files to process").arg(paths.size()));
    // Handed over in name order, not awaited: each settles on its own and the processor
    // handles one at a time, so neither the caller (a settings save waits for the reload) nor
    // the other files wait for a file that is still being written.
    const GdtProcessing current = processing();
    // The returned tasks are dropped; a QCoro task starts at once and runs on without its handle.
    // A file whose earlier run still holds its key is turned away by processFile, so it can be
    // offered again on each tick.
    for (const QString& path : paths) processor_.processFile(path, current);
  } catch (...) {
    logError(kLog + QStringLiteral("Error processing existing files: ") +
             describeError(std::current_exception()));
    scheduleRetry(QStringLiteral("Existing-file scan failed"));
  }
  rescanRunning_ = false;
}

void GDTFileWatcherService::startWatching() {
  if (!config_ || config_->importFolder.isEmpty()) return;
  const QString folder = config_->importFolder;
  watcher_ = services_.files.watch(folder);
  // The watch is the context of its own connections, so resetting watcher_ in stopWatching ends
  // them too.
  QObject::connect(watcher_.get(), &GdtFolderWatch::fileEvent, watcher_.get(),
                   [this](const QString& type, const QString& path) { onFileEvent(type, path); });
  QObject::connect(watcher_.get(), &GdtFolderWatch::failed, watcher_.get(),
                   [this](const QString& error) {
                     logError(kLog + QStringLiteral("Error starting watcher: ") + error);
                     scheduleRestart(QStringLiteral("watcher start failed"));
                   });
  QObject::connect(watcher_.get(), &GdtFolderWatch::closed, watcher_.get(), [this] {
    logWarning(kLog + QStringLiteral("Watcher stream closed"));
    scheduleRestart(QStringLiteral("watcher stream closed"));
  });
  // Runs beside the watch, so the folder is still listed while a failed watch waits for its
  // restart.
  rescanTimer_->start(kRescanInterval, false);
  logInfo(kLog + QStringLiteral("Started watching ") + folder);
}

void GDTFileWatcherService::stopWatching() {
  rescanTimer_->stop();
  watcher_.reset();
  // Files still settling under this watch are let go; a new watch hands them over anew.
  ++watch_;
}

void GDTFileWatcherService::onFileEvent(const QString& type, const QString& path) {
  logInfo(kLog + QStringLiteral("Event: ") + type + QStringLiteral(" - ") + path);
  // One file can bring several of these events; the processor's file key lets a single run through
  // at a time.
  if (type != QLatin1String("add") && type != QLatin1String("modify")) return;
  const QString name = QFileInfo(path).fileName();
  const QString prefix = config_ ? config_->filePrefix : kDefaultPrefix;
  const QString extension = config_ ? config_->importExtension : kDefaultExtension;
  logInfo(kLog +
          QStringLiteral("Checking file \"%1\" against prefix=\"%2\" importExtension=\"%3\"")
              .arg(name, prefix, extension.isEmpty() ? QStringLiteral("(none)") : extension));
  const GdtImportNameMatch match = matchGdtImportName(name, prefix, extension);
  logInfo(kLog + match.reason);
  if (match.matches && !disposed_) processor_.processFile(path, processing());
}

void GDTFileWatcherService::scheduleRestart(const QString& reason) {
  // A watch that fails and then closes asks twice; the second call finds the flag set. It stays
  // set until runRestart has finished its reload.
  if (disposed_ || restartScheduled_) return;
  restartScheduled_ = true;
  restartTimer_->stop();
  restartReason_ = reason;
  logInfo(kLog + QStringLiteral("Scheduling watcher restart in %1s (%2)")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(kRestartDelay).count())
                     .arg(reason));
  restartTimer_->start(kRestartDelay, true);
}

QCoro::Task<> GDTFileWatcherService::runRestart(QString reason) {
  if (!disposed_) {
    logInfo(kLog + QStringLiteral("Restarting watcher after ") + reason);
    stopWatching();
    co_await reload();
  }
  restartScheduled_ = false;
}

void GDTFileWatcherService::scheduleRetry(const QString& reason) {
  // A pending retry keeps its time; later failures neither move it nor add a second one.
  if (disposed_ || retryTimer_->isActive()) return;
  logInfo(
      kLog +
      QStringLiteral("Scheduling reload retry in %1s (%2)").arg(retryDelay_.count()).arg(reason));
  retryTimer_->start(retryDelay_, true);
}

void GDTFileWatcherService::cancelRetry(bool resetDelay) {
  retryTimer_->stop();
  if (resetDelay) retryDelay_ = kFirstRetryDelay;
}

QCoro::Task<> GDTFileWatcherService::dispose() {
  logInfo(kLog + QStringLiteral("Disposing..."));
  // The flag and the raised watch_ come before the wait, as they are what makes settling runs and
  // a scan in progress end.
  disposed_ = true;
  restartTimer_->stop();
  restartScheduled_ = false;
  retryTimer_->stop();
  stopWatching();
  // At most 5000 / 25 = 200 waits. An import under way may outlast them; disposal goes on all the
  // same.
  for (auto waited = std::chrono::milliseconds(0);
       (rescanRunning_ || processor_.isProcessing()) && waited < kDisposeWaitLimit;
       waited += kDisposeWaitStep)
    co_await services_.clock.sleep(kDisposeWaitStep);
  // Also drops the 5 s blocks of runs that have just ended, so a later initialize can take up
  // their files without delay.
  processor_.clearImportState();
  initialized_ = false;
  logInfo(kLog + QStringLiteral("Disposed"));
}

}  // namespace tirva
