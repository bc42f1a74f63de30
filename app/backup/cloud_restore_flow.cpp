/*
 * Runs a restore from the cloud on behalf of a settings page, which supplies its dialogs and
 * messages as callbacks. The public entry points differ only in type and question text and share
 * one coroutine: choose, optionally preview, confirm, restore, report, reload. After each wait up
 * to the restore, the page's guard is checked before its callbacks are used again.
 */
#include "app/backup/cloud_restore_flow.h"

#include "app/backup/backup_dialog_state.h"
#include "app/backup/config_restore_service.h"
#include "app/backup/config_types.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/base/errors.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace tirva {

QCoro::Task<std::optional<QString>> chooseBackupIn(BackupDialogState* dialog,
                                                   std::function<void(QObject* dialog)> show) {
  // The dialog can be destroyed by its owner during the wait, so it is only deleted here if it
  // still exists.
  QPointer<BackupDialogState> guard(dialog);
  show(dialog);
  const QVariant result = co_await qCoro(dialog, &BackupDialogState::closed);
  show(nullptr);
  // Deferred deletion, because this coroutine may be resumed from inside the dialog's own `closed`
  // signal.
  if (guard) guard->deleteLater();
  // An abandoned dialog closes with an invalid value, which is no string and so counts as no
  // choice.
  if (result.typeId() != QMetaType::QString) co_return std::nullopt;
  co_return result.toString();
}

CloudRestoreFlow::CloudRestoreFlow(SupabaseConfigSync& sync, ConfigRestoreService& restore)
    : sync_(sync), restore_(restore) {}

QCoro::Task<> CloudRestoreFlow::restoreFileTransferFromCloud(CloudRestorePage page) {
  return restoreFromCloud(std::move(page), config_type::kFileTransfer,
                          QStringLiteral("This will replace your local file transfer configuration "
                                         "with the selected cloud backup."));
}

QCoro::Task<> CloudRestoreFlow::restoreNativeFromCloud(CloudRestorePage page) {
  return restoreFromCloud(
      std::move(page), config_type::kNative,
      QStringLiteral("This will replace your local configuration with the selected cloud backup."));
}

QCoro::Task<Json> CloudRestoreFlow::loadBackup(QString backupId) {
  std::optional<Json> document = co_await sync_.loadBackup(backupId);
  // A missing document becomes an exception, so callers handle it in the same catch block as a
  // failed request.
  if (!document) throw ConfigRestoreError(QStringLiteral("Failed to load cloud config"));
  co_return std::move(*document);
}

QCoro::Task<> CloudRestoreFlow::restoreFromCloud(CloudRestorePage page, QString type,
                                                 QString text) {
  const std::optional<QString> backupId = co_await page.chooseBackup(type);
  if (!backupId || !page.screen) co_return;
  // After a step under the progress dialog: whether the flow ends here (page gone, or failed).
  const auto ends = [&page](const QString& failure) {
    // Comes first because even `hideProgress` belongs to the page. On success the progress dialog
    // is hidden and the flow goes on.
    if (!page.screen) return true;
    page.hideProgress();
    if (failure.isEmpty()) return false;
    page.showMessage(QStringLiteral("Restore failed: ") + failure, kMessageDurationMs);
    return true;
  };
  std::optional<Json> document;
  // With a preview, loading and checking happen before the question, so an unusable backup ends
  // the flow without asking and without touching the local configuration.
  if (page.previewBackup) {
    page.showProgress();
    QString failure;
    try {
      document = co_await loadBackup(*backupId);
      if (page.screen) text += QStringLiteral("\n\n") + page.previewBackup(*document);
    } catch (...) {
      failure = describeError(std::current_exception());
    }
    if (ends(failure)) co_return;
  }
  ConfirmationRequest question{QStringLiteral("Restore from Cloud?"), std::move(text),
                               QStringLiteral("Cancel"), QStringLiteral("Restore")};
  const bool confirmed = co_await page.confirm(std::move(question));
  if (!confirmed || !page.screen) co_return;
  page.showProgress();
  QString failure;
  try {
    // A document loaded for the preview is reused, so what is restored is what the user confirmed.
    // Without a preview it is loaded only now.
    if (!document) document = co_await loadBackup(*backupId);
    co_await restore_.restoreBackup(*document, type);
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  if (ends(failure)) co_return;
  page.showMessage(QStringLiteral("Configuration restored from cloud"), kMessageDurationMs);
  // Outside the try block: an exception from the reload goes to the caller and is not reported as
  // a failed restore.
  co_await page.reloadConfiguration();
}

}  // namespace tirva
