#pragma once

#include "app/patients/patient_pickups.h"
#include "app/platform/base/async.h"
#include "app/transfer/export_pickup_status.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class ClockTimer;
class PreferencesStore;

// Whether a file exists; may wait for the file system and may throw.
using PathExistenceCheck = std::function<QCoro::Task<bool>(QString path)>;

// The check of the running application: on a worker thread, so a network share that stops
// answering never blocks the UI thread.
PathExistenceCheck fileExistenceOffThread();

// Watches each patient's exported file until the practice system has taken it out of the
// export folder, so the patient list can show the pick-up. The state holder of the global
// container: created on first read, living for the run. Pick-ups survive restarts for 30 days
// in the preferences "export_pickup_confirmations" (patient id to epoch milliseconds) and
// "export_pickup_pending" (patient id to the path still waited for).
class ExportPickupNotifier : public QObject, public PatientPickups {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kPollInterval = std::chrono::seconds(2);
  static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(180);
  static constexpr std::chrono::milliseconds kConfirmationKept = std::chrono::hours(24 * 30);
  static inline const QString kConfirmationsKey = QStringLiteral("export_pickup_confirmations");
  static inline const QString kPendingKey = QStringLiteral("export_pickup_pending");

  // Starts the restore of the stored state at once.
  ExportPickupNotifier(Clock& clock, PreferencesStore& preferences,
                       PathExistenceCheck exists = fileExistenceOffThread(),
                       QObject* parent = nullptr);
  ~ExportPickupNotifier() override;

  // Patient id to status; a new map on every change (stateChanged).
  const QMap<QString, ExportPickupStatus>& state() const { return state_; }

  // Starts (or restarts, for a newer export of the same patient) watching `filePath`; the
  // patient is `waiting` until the file is gone (`pickedUp`) or the first poll after
  // kTimeout finds it still there (`timedOut`). Returns at once.
  void track(const QString& filePath, const QString& patientId);

  // Finishes once the stored state has been read (whether or not that succeeded).
  QCoro::Task<> restored();

  // Cancels every poll; nothing is published afterwards. A second call does nothing.
  void dispose();

  // The patient list's view: `pickedUp` only; waiting and timed out show as sent.
  bool isPickedUp(const QString& patientId) const override;
  QMetaObject::Connection watchPickups(QObject* context, std::function<void()> changed) override;

signals:
  void stateChanged();

private:
  struct Tracking;
  struct Stored;
  // One patient's stored entry after a change: waiting for a path, or picked up at a time.
  struct StoredChange {
    QString patientId;
    std::optional<QString> pendingPath;
    std::optional<qint64> confirmedAtMs;
  };

  QCoro::Task<> restore();
  QCoro::Task<> poll(QString patientId, std::shared_ptr<Tracking> tracking);
  QCoro::Task<> persist(StoredChange change);
  void showRestored(const QMap<QString, qint64>& confirmations);
  void publish(const QString& patientId, ExportPickupStatus status);

  Clock& clock_;
  PreferencesStore& preferences_;
  PathExistenceCheck exists_;
  QMap<QString, ExportPickupStatus> state_;
  std::map<QString, std::shared_ptr<Tracking>> tracked_;
  // What is stored; shared with running restores and persists, which may outlive the holder.
  std::shared_ptr<Stored> stored_;
  std::shared_ptr<Settlement<void>> restored_ = std::make_shared<Settlement<void>>();
  bool disposed_ = false;
};

}  // namespace tirva
