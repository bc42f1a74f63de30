#pragma once

#include "app/backup/backup_dialog_state.h"
#include "app/backup/device_config_backup.h"

#include <QVariantList>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class DeviceIdentity;
class SupabaseConfigSync;

// The dialog that lists the cloud backups of one configuration type of all the user's devices
// (newest first, at most 30) and closes with the chosen backup's id. `busy` while loading; a
// failed load shows kLoadFailedText.
class ConfigBackupRestoreDialogState : public BackupDialogState {
  Q_OBJECT
  Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
  static inline const QString kLoadFailedText =
      QStringLiteral("Failed to load cloud backups. Please try again.");

  ConfigBackupRestoreDialogState(SupabaseConfigSync& sync, DeviceIdentity& identity,
                                 QString configType, QObject* parent = nullptr);

  // Lists the backups and marks this device's; runs when the dialog opens.
  QCoro::Task<> loadBackups();
  // None until loaded.
  const std::optional<std::vector<DeviceConfigBackup>>& backups() const { return backups_; }
  bool isThisDevice(const DeviceConfigBackup& backup) const;
  // For the view: {"id", "deviceName", "createdAt", "summary", "thisDevice"} per backup.
  QVariantList entries() const;

  // Closes the dialog with the backup's id.
  Q_INVOKABLE void choose(const QString& backupId);

signals:
  void entriesChanged();

private:
  SupabaseConfigSync& sync_;
  DeviceIdentity& identity_;
  QString configType_;
  QString thisDeviceId_;
  std::optional<std::vector<DeviceConfigBackup>> backups_;
};

}  // namespace tirva
