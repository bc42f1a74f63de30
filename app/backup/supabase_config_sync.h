#pragma once

#include "app/backup/config_proposal.h"
#include "app/backup/device_config_backup.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class DeviceIdentity;
class HostedClient;

// A backup could not be stored; the message says why.
class ConfigSyncError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The hosted database's side of the configuration backups and proposals ("[SUPABASE_CONFIG]"):
// tables "automation_config_backups" and "automation_config_proposals" and the procedure
// "resolve_config_proposal". Every call has its time limit; only insertBackup and
// queryBackups fail, the others log and answer none, an empty list or false.
class SupabaseConfigSync {
public:
  static constexpr std::chrono::milliseconds kHashLimit = std::chrono::seconds(5);
  static constexpr std::chrono::milliseconds kQueryLimit = std::chrono::seconds(10);
  static constexpr int kMaxListedBackups = 30;
  static constexpr int kInsertAttempts = 1;

  SupabaseConfigSync(HostedClient& client, DeviceIdentity& identity);

  bool isSignedIn() const;

  // The hash of this device's newest backup of the type; none without one, without a user, on a
  // time-out and on a failure (logged), so that a backup then goes ahead.
  QCoro::Task<std::optional<QString>> latestConfigHash(QString type, QString deviceId);
  // Stores the document as a new backup and answers its stored "last_modified". Throws
  // ConfigSyncError.
  QCoro::Task<QDateTime> insertBackup(Json document, QString type, QDateTime backupTime);
  // The type's backups of all the user's devices, newest first, at most kMaxListedBackups;
  // a row that cannot be read is skipped. Throws the client's errors.
  QCoro::Task<std::vector<DeviceConfigBackup>> queryBackups(QString type);
  // queryBackups, with a failure logged and answered by an empty list.
  QCoro::Task<std::vector<DeviceConfigBackup>> listBackups(QString type);
  // The document of one of the user's backups; none when there is none or on a failure (logged).
  QCoro::Task<std::optional<Json>> loadBackup(QString backupId);

  // The user's pending proposals for every device or this one, oldest first; a row that cannot
  // be read is skipped with a log line. Never fails.
  QCoro::Task<std::vector<ConfigProposal>> listProposals(QString deviceId);
  // Marks the proposal "applied" or "dismissed"; any other status throws std::invalid_argument
  // at once. False, logged, when the database refused or did not answer in time.
  QCoro::Task<bool> resolveProposal(QString deviceId, QString proposalId, QString status);

private:
  std::optional<QString> userId() const;

  HostedClient& client_;
  DeviceIdentity& identity_;
};

}  // namespace tirva
