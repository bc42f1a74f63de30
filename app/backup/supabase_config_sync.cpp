/*
 * Stores configuration backups in a hosted table, reads them back, and lists and resolves
 * proposals. Each table query is bound to the signed-in user's id, taken at the start of the call.
 * Errors are handled in two ways: `insertBackup` retries and finally throws, so its caller learns
 * that nothing was confirmed, while the reading methods log and return none or an empty list. Rows
 * become records through `row_fields::convertRows`, which skips those it cannot read.
 */
#include "app/backup/supabase_config_sync.h"

#include "app/backup/config_hash.h"
#include "app/backup/device_identity.h"
#include "app/backup/row_fields.h"
#include "app/backup/timeout_named.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

#include <stdexcept>

namespace tirva {

namespace {

const QString kSyncTag = QStringLiteral("[SUPABASE_CONFIG] ");
const QString kBackupsTable = QStringLiteral("automation_config_backups");
const QString kProposalsTable = QStringLiteral("automation_config_proposals");

// A value inside an "or" filter, quoted so that no character of it can add a condition.
QString quotedFilterValue(const QString& value) {
  QString escaped = value;
  // Backslashes must be doubled before quotes are escaped. For a"b this gives a\"b; in the other
  // order the backslash just added would be doubled to a\\"b, and the quote would end the value
  // early.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

SupabaseConfigSync::SupabaseConfigSync(HostedClient& client, DeviceIdentity& identity)
    : client_(client), identity_(identity) {}

std::optional<QString> SupabaseConfigSync::userId() const {
  const auto user = client_.auth().currentUser();
  return user ? std::optional<QString>(user->id) : std::nullopt;
}

bool SupabaseConfigSync::isSignedIn() const {
  return userId().has_value();
}

QCoro::Task<std::optional<QString>> SupabaseConfigSync::latestConfigHash(QString type,
                                                                         QString deviceId) {
  const std::optional<QString> user = userId();
  // None can mean signed out, no backup yet, a failed query or an unreadable hash, so a caller
  // must not take it as proof that no backup exists.
  if (!user) co_return std::nullopt;
  try {
    HostedQuery query = client_.from(kBackupsTable);
    // The hash is looked up per user, device and type, so a backup from another device does not
    // count as this one's.
    query.select(QStringLiteral("config_hash"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("device_id"), deviceId)
        .eq(QStringLiteral("config_type"), type)
        .order(QStringLiteral("created_at"))
        .limit(1);
    const std::optional<Json> row = co_await query.maybeSingle(kHashLimit);
    if (!row) co_return std::nullopt;
    const auto hash = row->find("config_hash");
    if (hash == row->end() || !hash->is_string()) co_return std::nullopt;
    co_return hash->get<QString>();
  } catch (const TimeoutError&) {
    co_return std::nullopt;  // a slow answer must not stop the backup
  } catch (...) {
    logWarning(kSyncTag + QStringLiteral("Error getting latest config hash: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<QDateTime> SupabaseConfigSync::insertBackup(Json document, QString type,
                                                        QDateTime backupTime) {
  const std::optional<QString> user = userId();
  // Checked before the device id is computed or anything is sent. Unlike the reading methods, this
  // one throws when nobody is signed in.
  if (!user)
    throw ConfigSyncError(QStringLiteral("Cannot sync config to Supabase: User not authenticated"));
  const QString deviceId = co_await identity_.deviceId();
  // Taken from the same document that goes into the row, so hash and content belong together.
  const QString hash = computeConfigHash(document);
  // Built once, outside the loop: each attempt sends the same content, hash and time.
  const Json row{{"user_id", *user},
                 {"config_json", document},
                 {"last_modified", localIsoTime(backupTime)},
                 {"device_id", deviceId},
                 {"device_name", identity_.hostName()},
                 {"config_hash", hash},
                 {"config_type", type}};
  QString lastError = QStringLiteral("Unknown error");
  // The first success returns from inside the loop; an attempt that fails goes straight on to the
  // next one without a pause.
  for (int attempt = 1; attempt <= kInsertAttempts; ++attempt) {
    logInfo(kSyncTag + QStringLiteral("Inserting %1 backup (attempt %2/%3)")
                       .arg(type)
                       .arg(attempt)
                       .arg(kInsertAttempts));
    try {
      // Each attempt builds its own query and does not reuse that of a failed one.
      HostedQuery query = client_.from(kBackupsTable);
      query.insert(row).select(QStringLiteral("last_modified"));
      QCoro::Task<Json> inserted = query.single(kQueryLimit);
      // The text spells out the seconds itself, so it has to be edited along with `kQueryLimit`.
      // The same holds for the other `timeoutNamed` calls below.
      const Json stored = co_await timeoutNamed(
          std::move(inserted), QStringLiteral("Supabase sync timed out after 10 seconds"));
      const QDateTime lastModified = row_fields::requiredTime(stored, "last_modified");
      logInfo(kSyncTag + QStringLiteral("Inserted %1 backup (hash: %2)").arg(type, hash));
      // The caller gets the time as the table returned it, not the `backupTime` it passed in.
      co_return lastModified;
    } catch (const TimeoutError& error) {
      // The error is kept and not rethrown, which lets the loop go on; the last one ends up in the
      // final exception.
      lastError = error.message();
      logWarning(kSyncTag + QStringLiteral("Insert attempt %1 timed out: ").arg(attempt) + lastError);
    } catch (...) {
      lastError = describeError(std::current_exception());
      logWarning(kSyncTag + QStringLiteral("Insert attempt %1 failed: ").arg(attempt) + lastError);
    }
  }
  throw ConfigSyncError(
      QStringLiteral("Failed to insert config backup after %1 attempts: ").arg(kInsertAttempts) +
      lastError);
}

// Lets query errors through; `listBackups` turns them into a log line and an empty list.
QCoro::Task<std::vector<DeviceConfigBackup>> SupabaseConfigSync::queryBackups(QString type) {
  const std::optional<QString> user = userId();
  if (!user) co_return std::vector<DeviceConfigBackup>{};
  HostedQuery query = client_.from(kBackupsTable);
  // The arrow paths pick single texts out of "config_json", so the list does not transfer whole
  // documents. The names before the colons must match those `DeviceConfigBackup::fromRow` reads: a
  // renamed "ft_format", for example, would raise no error there but lose the summary.
  query
      .select(QStringLiteral("id, device_id, device_name, config_hash, created_at, "
                             "ft_format:config_json->fileTransferConfig->>format, "
                             "api_provider:config_json->apiIntegrationConfig->>activeProvider, "
                             "native_process:config_json->emrWindow->>processName, "
                             "cdp_url:config_json->cdpConfig->>emrUrl"))
      .eq(QStringLiteral("user_id"), *user)
      .eq(QStringLiteral("config_type"), type)
      .order(QStringLiteral("created_at"))
      .limit(kMaxListedBackups);
  QCoro::Task<Json> rows = query.execute(kQueryLimit);
  const Json listed = co_await timeoutNamed(
      std::move(rows), QStringLiteral("Supabase list timed out after 10 seconds"));
  co_return row_fields::convertRows<DeviceConfigBackup>(
      listed, &DeviceConfigBackup::fromRow,
      kSyncTag + QStringLiteral("Skipping unreadable config backup"));
}

// An empty list therefore stands for no backups, for nobody signed in and for a failed query
// alike.
QCoro::Task<std::vector<DeviceConfigBackup>> SupabaseConfigSync::listBackups(QString type) {
  try {
    co_return co_await queryBackups(type);
  } catch (...) {
    logWarning(kSyncTag + QStringLiteral("Error listing config backups: ") +
               describeError(std::current_exception()));
    co_return std::vector<DeviceConfigBackup>{};
  }
}

QCoro::Task<std::optional<Json>> SupabaseConfigSync::loadBackup(QString backupId) {
  const std::optional<QString> user = userId();
  if (!user) co_return std::nullopt;
  try {
    HostedQuery query = client_.from(kBackupsTable);
    // The id alone is not enough: the row must also belong to the signed-in user, otherwise the
    // result is none.
    query.select(QStringLiteral("config_json"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("id"), backupId);
    QCoro::Task<std::optional<Json>> loading = query.maybeSingle(kQueryLimit);
    const std::optional<Json> row = co_await timeoutNamed(
        std::move(loading), QStringLiteral("Supabase load timed out after 10 seconds"));
    if (!row) co_return std::nullopt;
    // A "config_json" that is no object throws here and is caught below, so it is logged and ends
    // in none.
    co_return row_fields::requiredObject(*row, "config_json");
  } catch (...) {
    logWarning(kSyncTag + QStringLiteral("Error loading config backup %1: ").arg(backupId) +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::vector<ConfigProposal>> SupabaseConfigSync::listProposals(QString deviceId) {
  const std::optional<QString> user = userId();
  if (!user) co_return std::vector<ConfigProposal>{};
  try {
    HostedQuery query = client_.from(kProposalsTable);
    // Takes proposals still pending that are meant for this device or for no particular one. For
    // the device id pc-1 the filter reads device_id.is.null,device_id.eq."pc-1", and either
    // condition is enough.
    query
        .select(QStringLiteral(
            "id, config_type, config_json, note, created_at, device_id, automation_mode"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("status"), QStringLiteral("pending"))
        .orFilter(QStringLiteral("device_id.is.null,device_id.eq.") + quotedFilterValue(deviceId))
        .order(QStringLiteral("created_at"), true);
    QCoro::Task<Json> rows = query.execute(kQueryLimit);
    const Json listed = co_await timeoutNamed(
        std::move(rows), QStringLiteral("Supabase proposal list timed out after 10 seconds"));
    co_return row_fields::convertRows<ConfigProposal>(
        listed, &ConfigProposal::fromRow,
        kSyncTag + QStringLiteral("Skipping unreadable config proposal"));
  } catch (...) {
    logWarning(kSyncTag + QStringLiteral("Error listing config proposals: ") +
               describeError(std::current_exception()));
    co_return std::vector<ConfigProposal>{};
  }
}

QCoro::Task<bool> SupabaseConfigSync::resolveProposal(QString deviceId, QString proposalId,
                                                      QString status) {
  // Stands before the `try` on purpose of the result: a wrong status is a caller's mistake and
  // reaches it as an exception, whereas a failed request gives false.
  if (status != QLatin1String("applied") && status != QLatin1String("dismissed"))
    throw std::invalid_argument("Invalid proposal status: " + status.toStdString());
  try {
    const Json arguments{{"p_id", proposalId}, {"p_status", status}, {"p_device_id", deviceId}};
    co_await client_.rpc(QStringLiteral("resolve_config_proposal"), arguments, kQueryLimit);
    // True means that the call ended without an exception; what the function returned is not
    // looked at.
    co_return true;
  } catch (...) {
    logWarning(kSyncTag + QStringLiteral("Error resolving proposal %1: ").arg(proposalId) +
               describeError(std::current_exception()));
    co_return false;
  }
}

}  // namespace tirva
