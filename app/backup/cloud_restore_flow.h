#pragma once

#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class BackupDialogState;
class ConfigRestoreService;
class SupabaseConfigSync;

// A confirmation question: title, text and the two buttons (cancel answers false).
struct ConfirmationRequest {
  QString title;
  QString text;
  QString cancelLabel;
  QString confirmLabel;
};

// What the restore needs of the settings page that offers it. The flow holds the page's state by
// its guard: once the page is no longer shown, the flow stops touching it.
struct CloudRestorePage {
  StateGuard<ScreenState> screen = nullptr;
  // The backup dialog for the type: the chosen backup's id, or none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QString type)> chooseBackup;
  std::function<QCoro::Task<bool>(ConfirmationRequest request)> confirm;
  // A progress dialog that a tap outside does not close.
  std::function<void()> showProgress;
  std::function<void()> hideProgress;
  std::function<void(QString text, int durationMs)> showMessage;
  std::function<QCoro::Task<>()> reloadConfiguration;
  // Optional: checks the loaded backup as the page will use it and says what it holds (throws
  // what is wrong). With it, the backup is loaded and checked before the question, which then
  // shows what the restore replaces the local configuration with.
  std::function<QString(const Json& document)> previewBackup;
};

// A page's `chooseBackup`: `show` puts the dialog into the page's slot (null once it closed);
// answers the chosen backup's id, or none. The dialog is deleted after it closed.
QCoro::Task<std::optional<QString>> chooseBackupIn(BackupDialogState* dialog,
                                                   std::function<void(QObject* dialog)> show);

// A configuration page's "Restore from Cloud": choose a backup, confirm, load and restore it
// with a progress dialog, then report the outcome for 4 s and reload the page's configuration.
class CloudRestoreFlow {
public:
  static constexpr int kMessageDurationMs = 4000;

  CloudRestoreFlow(SupabaseConfigSync& sync, ConfigRestoreService& restore);

  QCoro::Task<> restoreFileTransferFromCloud(CloudRestorePage page);
  // The same for the native automation setup.
  QCoro::Task<> restoreNativeFromCloud(CloudRestorePage page);

private:
  QCoro::Task<> restoreFromCloud(CloudRestorePage page, QString type, QString text);
  QCoro::Task<Json> loadBackup(QString backupId);

  SupabaseConfigSync& sync_;
  ConfigRestoreService& restore_;
};

}  // namespace tirva
