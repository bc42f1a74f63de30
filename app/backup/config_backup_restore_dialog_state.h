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
// failed load shows kLoadFailedText, an empty list kNoBackupsText.
class ConfigBackupRestoreDialogState : public BackupDialogState {
  Q_OBJECT
  Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY entriesChanged)
public:
  static inline const QString kLoadFailedText =
      QStringLiteral("Failed to load cloud backups. Please try again.");
  static inline const QString kNoBackupsText =
      QStringLiteral("No cloud backups found for this configuration type.");
  static inline const QString kUnknownDevice = QStringLiteral("Unknown device");

  ConfigBackupRestoreDialogState(SupabaseConfigSync& sync, DeviceIdentity& identity,
                                 QString configType, QObject* parent = nullptr);

  // Lists the backups and marks this device's; runs when the dialog opens.
  QCoro::Task<> loadBackups() { return runLoadBackups(this); }
  // None until loaded.
  const std::optional<std::vector<DeviceConfigBackup>>& backups() const { return backups_; }
  bool isThisDevice(const DeviceConfigBackup& backup) const;
  bool loaded() const { return backups_.has_value(); }
  // For the view, per backup: "id"; "title", the device's name or kUnknownDevice; "subtitle",
  // the local time as "dd.MM.yyyy HH:mm" with the summary; "thisDevice".
  QVariantList entries() const;

  // Closes the dialog with the backup's id.
  Q_INVOKABLE void choose(const QString& backupId);

signals:
  void entriesChanged();

private:
  using Self = StateGuard<ConfigBackupRestoreDialogState>;
  static QCoro::Task<> runLoadBackups(Self self);
  SupabaseConfigSync& sync_;
  DeviceIdentity& identity_;
  QString configType_;
  QString thisDeviceId_;
  std::optional<std::vector<DeviceConfigBackup>> backups_;
};

}  // namespace tirva
