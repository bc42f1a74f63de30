/*
 * Polls the exported file of each tracked patient on a timer and turns its disappearance into a
 * pick-up that is published and stored. Tracking starts a timer, each tick runs a check, and the
 * outcome goes to the visible state and, for a pick-up, to the preferences. The restore runs from
 * construction on, and every write of a change waits for it. Coroutines can outlive the object, so
 * they hold shared state themselves and look whether the object still exists before they touch it.
 */
#include "app/transfer/export_pickup_notifier.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/base/off_thread.h"

#include <QFileInfo>
#include <QPointer>

namespace tirva {

// Shared between the map of current trackings and a running poll. Its address also identifies the
// export: a poll whose tracking is no longer the one in the map belongs to an older file.
struct ExportPickupNotifier::Tracking {
  QString path;
  qint64 deadlineMs = 0;  // on the clock's monotonic reading
  std::unique_ptr<ClockTimer> timer;
  bool checking = false;       // a poll waits for the file system
  bool failureLogged = false;  // until a check succeeds again
};

// The copy in memory of both preferences; each change is made here and then both are written in
// full.
struct ExportPickupNotifier::Stored {
  QMap<QString, qint64> confirmations;  // patient id to epoch milliseconds of the pick-up
  QMap<QString, QString> pending;       // patient id to the path waited for
};

namespace {

// Wall-clock time, because confirmations are compared across restarts; polling deadlines use the
// monotonic reading instead.
qint64 epochMs(const Clock& clock) {
  return clock.now().toMSecsSinceEpoch();
}

// A stored JSON object; anything unreadable counts as empty.
Json storedObject(const std::optional<QString>& text) {
  if (!text) return Json::object();
  const std::optional<Json> parsed = parseJson(text->toUtf8());
  return parsed && parsed->is_object() ? *parsed : Json::object();
}

// Takes an integer or a string holding one: 12 and "12" both give 12, while 12.5 and "x" give
// nothing.
std::optional<qint64> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const qint64 number = value.get<QString>().toLongLong(&ok);
  return ok ? std::optional(number) : std::nullopt;
}

QMap<QString, qint64> readConfirmations(const std::optional<QString>& text, qint64 cutOffMs) {
  QMap<QString, qint64> confirmations;
  const Json stored = storedObject(text);
  for (const auto& [patientId, value] : stored.items()) {
    const std::optional<qint64> atMs = wholeNumber(value);
    // An entry exactly as old as the limit is still kept.
    if (atMs && *atMs >= cutOffMs) confirmations.insert(QString::fromStdString(patientId), *atMs);
  }
  return confirmations;
}

QMap<QString, QString> readPending(const std::optional<QString>& text) {
  QMap<QString, QString> pending;
  const Json stored = storedObject(text);
  for (const auto& [patientId, value] : stored.items()) {
    const QString path = config_json::plainText(value);
    if (!path.isEmpty()) pending.insert(QString::fromStdString(patientId), path);
  }
  return pending;
}

template <typename Value>
QString objectText(const QMap<QString, Value>& map) {
  Json object = Json::object();
  for (auto it = map.cbegin(); it != map.cend(); ++it) object[it.key().toStdString()] = it.value();
  return toJsonText(object);
}

}  // namespace

namespace {

// The path is taken by value, so the coroutine owns it while it waits for the worker.
QCoro::Task<bool> existsOffThread(QString path) {
  // A named task: GCC 12 mishandles a lambda built inside a co_await expression.
  QCoro::Task<bool> check = runOffThread([path] { return QFileInfo::exists(path); });
  co_return co_await std::move(check);
}

}  // namespace

PathExistenceCheck fileExistenceOffThread() {
  return existsOffThread;
}

ExportPickupNotifier::ExportPickupNotifier(Clock& clock, PreferencesStore& preferences,
                                           PathExistenceCheck exists, QObject* parent)
    : QObject(parent),
      clock_(clock),
      preferences_(preferences),
      exists_(std::move(exists)),
      stored_(std::make_shared<Stored>()) {
  // Started in the body, when the members that the restore copies are all initialised.
  settleFrom(restore(), restored_);
}

ExportPickupNotifier::~ExportPickupNotifier() {
  dispose();
}

void ExportPickupNotifier::track(const QString& filePath, const QString& patientId) {
  if (disposed_) return;
  // Stops the older export's timer; a check of it already under way is discarded later in poll.
  if (const auto previous = tracked_.find(patientId); previous != tracked_.end()) {
    previous->second->timer->stop();
  }
  auto tracking = std::make_shared<Tracking>();
  tracking->path = filePath;
  tracking->timer = clock_.createTimer();
  // The connection lives with the timer and the timer with the tracking, so a strong pointer here
  // would form a cycle that is never freed.
  const std::weak_ptr<Tracking> weak = tracking;
  connect(tracking->timer.get(), &ClockTimer::timeout, this, [this, patientId, weak] {
    if (const std::shared_ptr<Tracking> current = weak.lock()) poll(patientId, current);
  });
  tracked_[patientId] = tracking;
  publish(patientId, ExportPickupStatus::waiting);
  // Not awaited: the task starts at once, continues on its own and logs a failed write itself.
  persist({patientId, filePath, std::nullopt});
  tracking->deadlineMs = clock_.elapsedMs() + kTimeout.count();
  tracking->timer->start(kPollInterval, false);
}

QCoro::Task<> ExportPickupNotifier::restored() {
  // A local copy keeps the settlement alive if the notifier is destroyed during the wait.
  const std::shared_ptr<Settlement<void>> restored = restored_;
  co_await restored->wait();
}

void ExportPickupNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (const auto& [patientId, tracking] : tracked_) tracking->timer->stop();
  tracked_.clear();
}

bool ExportPickupNotifier::isPickedUp(const QString& patientId) const {
  // A patient without an entry falls back to waiting and so counts as not picked up.
  return state_.value(patientId, ExportPickupStatus::waiting) == ExportPickupStatus::pickedUp;
}

QMetaObject::Connection ExportPickupNotifier::watchPickups(QObject* context,
                                                           std::function<void()> changed) {
  return connect(this, &ExportPickupNotifier::stateChanged, context, std::move(changed));
}

QCoro::Task<> ExportPickupNotifier::restore() {
  // The object may be gone after any co_await, so everything needed later is copied into locals
  // here.
  const QPointer<ExportPickupNotifier> self(this);
  const std::shared_ptr<Stored> stored = stored_;
  PreferencesStore& preferences = preferences_;
  const Clock& clock = clock_;
  const PathExistenceCheck exists = exists_;
  try {
    const qint64 cutOffMs = epochMs(clock) - kConfirmationKept.count();
    QMap<QString, qint64> confirmations =
        readConfirmations(co_await preferences.getString(kConfirmationsKey), cutOffMs);
    const QMap<QString, QString> pending = readPending(co_await preferences.getString(kPendingKey));
    // A file still there is no longer tracked: only a pick-up while the application was not
    // running is news.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
      const bool stillThere = co_await exists(it.value());
      if (!stillThere) confirmations.insert(it.key(), epochMs(clock));
    }
    // Replaces the contents as a whole, which is why persist must not change them earlier. Each
    // pending path is settled by now: a missing file became a confirmation, one still there is
    // dropped.
    stored->confirmations = confirmations;
    stored->pending.clear();
    if (self && !self->disposed_) self->showRestored(confirmations);
    co_await preferences.setString(kConfirmationsKey, objectText(stored->confirmations));
    co_await preferences.setString(kPendingKey, objectText(stored->pending));
  } catch (...) {
    logWarning(QStringLiteral("ExportPickupNotifier: restore failed: ") +
               describeError(std::current_exception()));
  }
}

void ExportPickupNotifier::showRestored(const QMap<QString, qint64>& confirmations) {
  // Starts with the restored entries and lays the current state over them; inserting a map
  // overwrites equal keys.
  QMap<QString, ExportPickupStatus> state;
  for (const QString& patientId : confirmations.keys()) {
    state.insert(patientId, ExportPickupStatus::pickedUp);
  }
  // A status set by a track meanwhile wins.
  state.insert(state_);
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

QCoro::Task<> ExportPickupNotifier::poll(QString patientId, std::shared_ptr<Tracking> tracking) {
  // A slow check can outlast the poll interval; ticks during it are skipped instead of piling up.
  if (tracking->checking) co_return;
  tracking->checking = true;
  const QPointer<ExportPickupNotifier> self(this);
  std::optional<bool> exists;
  QString failure;
  try {
    exists = co_await exists_(tracking->path);
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  // Reset before any return, or this tracking would never be checked again.
  tracking->checking = false;
  // `self` comes first, since `disposed_` may only be read while the object exists.
  if (!self || disposed_) co_return;
  const auto current = tracked_.find(patientId);
  if (current == tracked_.end() || current->second != tracking) co_return;  // a newer export
  // No value means the check threw, not that the file is gone. The timer keeps running, and the
  // deadline is not tested on this path.
  if (!exists) {
    if (!tracking->failureLogged) {
      logWarning(QStringLiteral("ExportPickupNotifier: checking an export file failed, the next "
                                "poll checks again (logged once until a check succeeds): ") +
                 failure);
    }
    tracking->failureLogged = true;
    co_return;
  }
  tracking->failureLogged = false;
  if (*exists) {
    // With a limit of 180 s, a check that ends at exactly 180 s keeps waiting; the next one gives
    // up.
    if (clock_.elapsedMs() <= tracking->deadlineMs) co_return;
    tracking->timer->stop();
    // Not stored: the pending path stays in the preferences, so the next start can still discover
    // a late pick-up.
    publish(patientId, ExportPickupStatus::timedOut);
    co_return;
  }
  tracking->timer->stop();
  publish(patientId, ExportPickupStatus::pickedUp);
  persist({patientId, std::nullopt, epochMs(clock_)});
}

QCoro::Task<> ExportPickupNotifier::persist(StoredChange change) {
  const std::shared_ptr<Settlement<void>> restored = restored_;
  const std::shared_ptr<Stored> stored = stored_;
  PreferencesStore& preferences = preferences_;
  // A change made before the restore has finished would be overwritten by it.
  co_await restored->wait();
  // Every change moves the patient from one map to the other, so an id is never in both.
  if (change.pendingPath) {
    stored->confirmations.remove(change.patientId);
    stored->pending.insert(change.patientId, *change.pendingPath);
  }
  if (change.confirmedAtMs) {
    stored->pending.remove(change.patientId);
    stored->confirmations.insert(change.patientId, *change.confirmedAtMs);
  }
  // Both texts are taken before the first write suspends, so they show the same moment even if
  // another change arrives meanwhile.
  const QString confirmations = objectText(stored->confirmations);
  const QString pending = objectText(stored->pending);
  try {
    co_await preferences.setString(kConfirmationsKey, confirmations);
    co_await preferences.setString(kPendingKey, pending);
  } catch (...) {
    logWarning(QStringLiteral("ExportPickupNotifier: persist failed: ") +
               describeError(std::current_exception()));
  }
}

void ExportPickupNotifier::publish(const QString& patientId, ExportPickupStatus status) {
  state_.insert(patientId, status);
  emit stateChanged();
}

}  // namespace tirva
