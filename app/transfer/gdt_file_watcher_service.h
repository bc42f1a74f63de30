#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/platform/base/async.h"
#include "app/transfer/gdt_file_processor.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class ClockTimer;
class GdtFolderWatch;
class GdtImportFolder;
class PreferencesStore;

struct GdtImportServices {
  Clock& clock;
  PreferencesStore& preferences;
  // Every file-system call of the import and its watcher, none on the UI thread.
  GdtImportFolder& files;
  // A new import for every start and reload; it opens the consultation through the shell's
  // navigator, which the composition hands over from the start (so a reload that comes before
  // the first start, after the mode was switched to file watching, imports as well).
  std::function<GdtImportPatient()> makeImport;
  GdtShowError showError;
  GdtTranslate translate;
};

// Watches the import folder in the automation modes "file_transfer" and "gdt" and hands every
// file whose name matches the configured prefix and extension to the GdtFileProcessor: on the
// watcher's events and on a rescan every 2 s (which also catches what the watcher missed and
// files whose import failed). A failing watcher is restarted after 2 s; a missing
// configuration or folder is retried by reload after 30, 60, 120, 240, then every 300 s.
// One reload, one rescan, one restart and one retry at a time; all on the UI thread, the file
// system's calls answered from a worker with a bound on every wait.
class GDTFileWatcherService {
public:
  static constexpr std::chrono::milliseconds kRescanInterval{2000};
  static constexpr std::chrono::milliseconds kRestartDelay{2000};
  static constexpr std::chrono::seconds kFirstRetryDelay{30};
  static constexpr std::chrono::seconds kLongestRetryDelay{300};
  static constexpr std::chrono::milliseconds kDisposeWaitStep{25};
  static constexpr std::chrono::milliseconds kDisposeWaitLimit{5000};

  // "file_transfer" and "gdt": the automation modes in which the practice system opens a
  // patient by dropping a file.
  static bool isWatchingMode(const QString& mode);

  explicit GDTFileWatcherService(GdtImportServices services);
  ~GDTFileWatcherService();

  // Starts the service; a second call logs and returns.
  QCoro::Task<> initialize();
  // Reads mode and configuration again and restarts watching; concurrent calls share one run.
  // Completes once watching runs again, without waiting for the files of the folder (the
  // settings pages wait for it): those are processed afterwards.
  QCoro::Task<> reload();
  // Stops everything, waiting at most 5 s for the rescan and the runs of files to end (one
  // still settling ends at its next look); a later initialize starts over.
  QCoro::Task<> dispose();

  bool isInitialized() const { return initialized_; }
  // The delay of the next reload retry.
  std::chrono::seconds retryDelay() const { return retryDelay_; }

private:
  QCoro::Task<bool> watchingModeOn();
  QCoro::Task<> initializeSteps();
  QCoro::Task<> runReload();
  // The folder exists: what waits in it is handed to the processing, then it is watched.
  void takeFolder();
  QCoro::Task<> scanExistingFiles(bool rescanTick);
  void startWatching();
  void stopWatching();
  void onFileEvent(const QString& type, const QString& path);
  void scheduleRestart(const QString& reason);
  QCoro::Task<> runRestart(QString reason);
  void scheduleRetry(const QString& reason);
  void cancelRetry(bool resetDelay);
  void renewImport();
  GdtProcessing processing() const;

  GdtImportServices services_;
  GdtFileProcessor processor_;
  std::optional<FileTransferConfiguration> config_;
  GdtImportPatient import_;
  std::unique_ptr<GdtFolderWatch> watcher_;
  std::unique_ptr<ClockTimer> rescanTimer_;
  std::unique_ptr<ClockTimer> restartTimer_;
  std::unique_ptr<ClockTimer> retryTimer_;
  std::chrono::seconds retryDelay_ = kFirstRetryDelay;
  QString restartReason_;
  bool initialized_ = false;
  bool disposed_ = false;
  bool restartScheduled_ = false;
  bool rescanRunning_ = false;
  quint64 watch_ = 0;  // counts the stops of watching; a file's run belongs to one watch
  SingleFlight<void> reloadFlight_;
};

}  // namespace tirva
