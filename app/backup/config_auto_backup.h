#pragma once

#include "app/platform/base/async.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class ClockTimer;
class ConfigExporter;
class DeviceIdentity;
class SupabaseConfigSync;

// Backs every configuration type up to the hosted database after its saves ("[AUTO_BACKUP]"):
// 10 s after the last save of a type, one backup at a time per type, and only when the document
// differs from this device's newest backup of the type. Backups are best-effort: a failure is
// logged and the next save or start tries again; nothing here ever blocks a save.
class ConfigAutoBackup : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kDebounce = std::chrono::seconds(10);
  static constexpr std::chrono::milliseconds kStartupDelay = std::chrono::seconds(10);

  ConfigAutoBackup(Clock& clock, ConfigExporter& exporter, SupabaseConfigSync& sync,
                   DeviceIdentity& identity, QObject* parent = nullptr);
  ~ConfigAutoBackup() override;

  // (Re)starts the type's 10 s timer; when it fires, the type's backup joins its chain.
  void schedule(const QString& type);
  void scheduleNative();
  void scheduleFileTransfer();
  void scheduleApiIntegration();
  void scheduleCdp();

  // Queues a backup of the type behind the type's earlier ones; completes when it has run.
  // Never fails.
  QCoro::Task<> chain(QString type);
  // The backup decision for one type. Never fails.
  QCoro::Task<> backupConfig(QString type);
  // Once per run: 10 s after the call, the backups of every type in turn (nothing without a
  // signed-in user). Later calls do nothing.
  QCoro::Task<> startupBackup();

private:
  QCoro::Task<> runLink(std::shared_ptr<Settlement<void>> previous, QString type);

  Clock& clock_;
  ConfigExporter& exporter_;
  SupabaseConfigSync& sync_;
  DeviceIdentity& identity_;
  QHash<QString, std::shared_ptr<ClockTimer>> timers_;
  QHash<QString, std::shared_ptr<Settlement<void>>> chainTails_;
  bool startupBackupRan_ = false;
};

}  // namespace tirva
