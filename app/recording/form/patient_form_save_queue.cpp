/*
 * Writes patient form snapshots to the row store one after another. enqueue puts a snapshot into
 * waiting_ and, when nothing runs, starts drain, the loop that takes entries from the front,
 * builds their columns, awaits the store and reports the outcome through finished_. Callers wait
 * on the entry's shared settlement, which a failed write settles just like a successful one.
 * writing_ and idle_ tell enqueue and whenIdle whether the loop runs.
 */
#include "app/recording/form/patient_form_save_queue.h"

#include "app/config/config_json_fields.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_row_store.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace tirva {

namespace {

// "[history, updated_at, ...]": the columns that carry a non-empty value, never the values.
QString filledColumns(const Json& fields) {
  QStringList keys;
  for (const auto& [key, value] : fields.items()) {
    if (!config_json::plainText(value).isEmpty()) keys.append(QString::fromStdString(key));
  }
  return u'[' + keys.join(QStringLiteral(", ")) + u']';
}

}  // namespace

Json patientRowFields(const PatientFormData& form, const QDateTime& now) {
  Json fields = form.toDatabaseMap();
  fields["updated_at"] = localIsoTime(now);
  // The part that is not final goes on a new line below the transcript, or stands alone when the
  // transcript is empty. Only the row gets the joined text; the form keeps both parts apart.
  if (!form.temporaryTranscript.isEmpty()) {
    fields["transcript"] = form.transcript.isEmpty()
                               ? form.temporaryTranscript
                               : form.transcript + u'\n' + form.temporaryTranscript;
  }
  return fields;
}

PatientFormSaveQueue::PatientFormSaveQueue(Clock& clock, PatientRowStore& store, Finished finished,
                                           QObject* parent)
    : QObject(parent), clock_(clock), store_(store), finished_(std::move(finished)) {}

QCoro::Task<> PatientFormSaveQueue::enqueue(PatientFormSnapshot snapshot) {
  std::shared_ptr<Settlement<void>> done;
  const auto samePatient = std::find_if(
      waiting_.begin(), waiting_.end(),
      [&](const Waiting& entry) { return entry.snapshot.patientId == snapshot.patientId; });
  if (samePatient != waiting_.end()) {
    // The entry keeps its place and its settlement, so earlier callers now wait for the newer
    // text. While version 1 is being written, versions 2 and 3 lead to one more write, that of 3.
    samePatient->snapshot = std::move(snapshot);
    done = samePatient->done;
  } else {
    done = std::make_shared<Settlement<void>>();
    waiting_.push_back({std::move(snapshot), done});
    if (!writing_) drain();
  }
  co_await done->wait();
}

void PatientFormSaveQueue::drop(const QString& patientId) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->snapshot.patientId != patientId) {
      ++it;
      continue;
    }
    const std::shared_ptr<Settlement<void>> done = it->done;
    it = waiting_.erase(it);
    done->setDone();
  }
}

QCoro::Task<> PatientFormSaveQueue::whenIdle() {
  if (!writing_) co_return;
  const std::shared_ptr<Settlement<void>> idle = idle_;
  co_await idle->wait();
}

QCoro::Task<> PatientFormSaveQueue::drain() {
  // The queue can be destroyed while the store is awaited or while waiters are told. self is
  // checked after both, and the local idle can be settled without touching a member.
  const QPointer<PatientFormSaveQueue> self(this);
  writing_ = true;
  const std::shared_ptr<Settlement<void>> idle = idle_ = std::make_shared<Settlement<void>>();
  while (!waiting_.empty()) {
    const Waiting entry = std::move(waiting_.front());
    waiting_.pop_front();

    logInfo(QStringLiteral("[PATIENT_SAVE] Preparing data for patient ID: ") +
            entry.snapshot.patientId);
    const Json fields = patientRowFields(*entry.snapshot.form, clock_.now());
    logInfo(QStringLiteral("[PATIENT_SAVE] Executing database update..."));
    std::exception_ptr failure;
    try {
      co_await store_.updateRow(entry.snapshot.patientId, fields, kWriteLimit);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) {
      entry.done->setDone();
      idle->setDone();
      co_return;
    }

    if (failure) {
      logError(QStringLiteral("[PATIENT_SAVE] ERROR: Failed to save patient data"));
      logError(QStringLiteral("[PATIENT_SAVE] Error: ") + describeError(failure));
    } else {
      logInfo(QStringLiteral("[PATIENT_SAVE] SUCCESS: Patient data saved successfully"));
      logInfo(QStringLiteral("[PATIENT_SAVE] Updated fields: ") + filledColumns(fields));
    }
    finished_(entry.snapshot, failure);
    entry.done->setDone();
    if (!self) {
      idle->setDone();
      co_return;
    }
  }
  // Cleared before idle is settled, so a resumed waiter that enqueues starts a new loop.
  writing_ = false;
  idle->setDone();
}

}  // namespace tirva
