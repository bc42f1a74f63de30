/*
 * Uploads a configuration section when its content differs from the latest backup of this device.
 * A save restarts the type's timer, whose timeout calls `chain`; the start-up run enters at
 * `chain` too, so both share one queue per type. Each link waits for the one before it and then
 * runs `backupConfig`, which exports, hashes, compares and inserts. As the object can be destroyed
 * during any wait, coroutines hold a QPointer and test it before using members again.
 */
#include "app/backup/config_auto_backup.h"

#include "app/backup/config_exporter.h"
#include "app/backup/config_hash.h"
#include "app/backup/config_types.h"
#include "app/backup/device_identity.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[AUTO_BACKUP] ");

}  // namespace

ConfigAutoBackup::ConfigAutoBackup(Clock& clock, ConfigExporter& exporter, SupabaseConfigSync& sync,
                                   DeviceIdentity& identity, QObject* parent)
    : QObject(parent), clock_(clock), exporter_(exporter), sync_(sync), identity_(identity) {}

ConfigAutoBackup::~ConfigAutoBackup() = default;

void ConfigAutoBackup::schedule(const QString& type) {
  std::shared_ptr<ClockTimer>& timer = timers_[type];
  // The timeout is connected only when the timer is created; connecting on each call would queue
  // several backups per timeout.
  if (!timer) {
    timer = clock_.createTimer();
    connect(timer.get(), &ClockTimer::timeout, this, [this, type] { chain(type); });
  }
  timer->start(kDebounce, true);  // a running timer starts over
}

void ConfigAutoBackup::scheduleNative() {
  schedule(config_type::kNative);
}

void ConfigAutoBackup::scheduleFileTransfer() {
  schedule(config_type::kFileTransfer);
}

void ConfigAutoBackup::scheduleApiIntegration() {
  schedule(config_type::kApiIntegration);
}

void ConfigAutoBackup::scheduleCdp() {
  schedule(config_type::kCdp);
}

QCoro::Task<> ConfigAutoBackup::chain(QString type) {
  // Read before the new link is stored, or the link would wait for itself. With A running and B
  // queued, a third call finds B's link here and waits for B.
  const std::shared_ptr<Settlement<void>> previous = chainTails_.value(type);
  auto link = std::make_shared<Settlement<void>>();
  // No suspension lies between reading the tail and replacing it, so two calls cannot get the same
  // predecessor.
  chainTails_.insert(type, link);
  settleFrom(runLink(previous, type), link);
  co_await link->wait();
}

QCoro::Task<> ConfigAutoBackup::runLink(std::shared_ptr<Settlement<void>> previous, QString type) {
  const QPointer<ConfigAutoBackup> self(this);
  if (previous) co_await previous->wait();  // links never fail
  // The wait may outlast this object, in which case the link ends without a backup.
  if (self) co_await backupConfig(type);
}

QCoro::Task<> ConfigAutoBackup::backupConfig(QString type) {
  const QPointer<ConfigAutoBackup> self(this);
  if (!sync_.isSignedIn()) co_return;
  try {
    const std::optional<Json> document = co_await exporter_.exportSection(type);
    if (!self) co_return;
    if (!document) {
      logInfo(kTag + QStringLiteral("No local %1 config, skipping").arg(type));
      co_return;
    }
    const QString hash = computeConfigHash(*document);
    const QString deviceId = co_await identity_.deviceId();
    if (!self) co_return;
    const std::optional<QString> latest = co_await sync_.latestConfigHash(type, deviceId);
    if (!self) co_return;
    // Without an earlier backup `latest` is empty and never equals a hash, so the first document
    // is uploaded.
    if (latest == hash) {
      logInfo(kTag + QStringLiteral("%1 unchanged (hash %2), skipping").arg(type, hash));
      co_return;
    }
    // No check of `self` follows, because the rest only logs and uses no member.
    co_await sync_.insertBackup(*document, type, clock_.now());
    logInfo(kTag + QStringLiteral("Backed up %1 config").arg(type));
  } catch (...) {
    logWarning(kTag + QStringLiteral("Backup of %1 failed: ").arg(type) +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> ConfigAutoBackup::startupBackup() {
  if (startupBackupRan_) co_return;
  // Set before the sign-in check and the delay, so a second call during the wait does nothing, and
  // a call while signed out also uses up the run.
  startupBackupRan_ = true;
  if (!sync_.isSignedIn()) {
    logInfo(kTag + QStringLiteral("Not authenticated, skipping startup backup"));
    co_return;
  }
  const QPointer<ConfigAutoBackup> self(this);
  try {
    co_await clock_.sleep(kStartupDelay);
    for (const QString& type : config_type::all()) {
      if (!self) co_return;
      // Waiting here makes the start-up backups run one type after another.
      co_await chain(type);
    }
  } catch (...) {
    logWarning(kTag + QStringLiteral("Startup backup failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
