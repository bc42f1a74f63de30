#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/json.h"
#include "app/recording/form/patient_form_data.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class PatientRowStore;

// The form of one patient as it was when its save was asked for. `generation` is the form
// service's patient generation at that moment.
struct PatientFormSnapshot {
  QString patientId;
  std::shared_ptr<const PatientFormData> form;
  quint64 generation = 0;
};

// The columns written for a form: its database map, "updated_at" in local time, and the
// transcript joined with the part the backend has not finalised yet.
Json patientRowFields(const PatientFormData& form, const QDateTime& now);

// Writes patient rows one at a time, in the order asked for. A save asked for while another
// patient's or the same patient's write is running waits for its turn; asking again for a
// patient whose write is still waiting replaces the waiting snapshot, so the newest content is
// written once and an older write never lands after a newer one.
class PatientFormSaveQueue : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kWriteLimit{15000};

  // Told after each write, before its waiters resume; `failure` is empty on success.
  using Finished = std::function<void(const PatientFormSnapshot&, std::exception_ptr failure)>;

  PatientFormSaveQueue(Clock& clock, PatientRowStore& store, Finished finished,
                       QObject* parent = nullptr);

  // Completes when the write that carries this snapshot (or a newer one of the patient) ended.
  QCoro::Task<> enqueue(PatientFormSnapshot snapshot);
  // Forgets the waiting write of the patient (its waiters resume); a running one goes on.
  void drop(const QString& patientId);
  // Completes once no write runs or waits (at once when none does).
  QCoro::Task<> whenIdle();

private:
  struct Waiting {
    PatientFormSnapshot snapshot;
    std::shared_ptr<Settlement<void>> done;
  };

  QCoro::Task<> drain();
  void write(const Waiting& entry);

  Clock& clock_;
  PatientRowStore& store_;
  Finished finished_;
  std::deque<Waiting> waiting_;
  bool writing_ = false;
  std::shared_ptr<Settlement<void>> idle_;  // settled when the running drain ends
};

}  // namespace tirva
