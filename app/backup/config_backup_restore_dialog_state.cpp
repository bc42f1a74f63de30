/*
 * Lists the stored backups of one configuration type and closes the dialog with the id of the
 * chosen one. Loading fetches the list and then this device's id, stores both and signals the
 * change; `entries` builds its rows from that state on each call.
 */
#include "app/backup/config_backup_restore_dialog_state.h"

#include "app/backup/backup_meta_line.h"
#include "app/backup/device_identity.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/base/log.h"

#include <QVariantMap>

namespace tirva {

ConfigBackupRestoreDialogState::ConfigBackupRestoreDialogState(SupabaseConfigSync& sync,
                                                               DeviceIdentity& identity,
                                                               QString configType, QObject* parent)
    : BackupDialogState(parent),
      sync_(sync),
      identity_(identity),
      configType_(std::move(configType)) {}

// Uses the dialog only through `self` and checks it after each wait, since the dialog may have
// closed meanwhile.
QCoro::Task<> ConfigBackupRestoreDialogState::runLoadBackups(Self self) {
  self->setBusy(true);
  self->setErrorText({});
  try {
    std::vector<DeviceConfigBackup> listed = co_await self->sync_.queryBackups(self->configType_);
    if (!self) co_return;
    const QString deviceId = co_await self->identity_.deviceId();
    if (!self) co_return;
    // Stored only once both requests succeeded, so a failure leaves an earlier list and its device
    // marks unchanged.
    self->thisDeviceId_ = deviceId;
    self->backups_ = std::move(listed);
    emit self->entriesChanged();
  } catch (...) {
    logWarning(QStringLiteral("[SUPABASE_CONFIG] Error listing config backups: ") +
               describeError(std::current_exception()));
    if (!self) co_return;
    self->setErrorText(kLoadFailedText);
  }
  // Reached after success and failure alike, so the dialog does not stay busy.
  self->setBusy(false);
}

bool ConfigBackupRestoreDialogState::isThisDevice(const DeviceConfigBackup& backup) const {
  // A backup without a device id never counts as this device's.
  return backup.deviceId && *backup.deviceId == thisDeviceId_;
}

QVariantList ConfigBackupRestoreDialogState::entries() const {
  QVariantList list;
  if (!backups_) return list;
  for (const DeviceConfigBackup& backup : *backups_) {
    // A missing and an empty device name both end up as the unknown-device title.
    const QString name = backup.deviceName.value_or(QString());
    list.append(QVariantMap{
        {QStringLiteral("id"), backup.id},
        {QStringLiteral("title"), name.isEmpty() ? kUnknownDevice : name},
        {QStringLiteral("subtitle"),
         backupMetaLine(backup.createdAt, QStringLiteral("dd.MM.yyyy HH:mm"), backup.summary)},
        {QStringLiteral("thisDevice"), isThisDevice(backup)}});
  }
  return list;
}

void ConfigBackupRestoreDialogState::choose(const QString& backupId) {
  // The id travels as a string, the result type `chooseBackupIn` accepts as a choice.
  close(backupId);
}

}  // namespace tirva
