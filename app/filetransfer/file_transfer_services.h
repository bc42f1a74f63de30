#pragma once

#include "app/platform/base/json.h"
#include "app/platform/system/helper_programs.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class BackupDialogState;
class Clock;
class CloudRestoreFlow;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class ToastSink;

// What the file-transfer and legacy GDT pages work with. The import watcher, the backup, the
// practice-system preset and the cloud restore belong to the run and come as functions.
struct FileTransferDependencies {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  ToastSink& toasts;
  Clock& clock;
  PreferencesStore& preferences;
  std::function<QCoro::Task<>()> reloadImportWatcher;
  // The debounced cloud backup of the "file_transfer" settings.
  std::function<void()> scheduleBackup;
  // The ready-made "file_transfer" document of the user's practice system, if any.
  std::function<QCoro::Task<std::optional<Json>>()> fetchPreset;
  std::function<bool()> signedIn;
  CloudRestoreFlow& cloudRestore;
  // The list of the type's cloud backups, as a dialog state the page shows.
  std::function<BackupDialogState*(QString type, QObject* parent)> makeBackupChoice;
  // Explorer on the export folder, Notepad on the test file.
  HelperPrograms helperPrograms;
};

// "FileTransferConfigurationScreen" and "GDTConfigurationScreen".
QList<ScreenStateFactory> fileTransferScreenStates(const FileTransferDependencies& deps);

}  // namespace tirva
