#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The patient's row in the hosted table "patients", as the form service reads and writes it.
// The composition root binds it to the hosted-backend client. Each call finishes within
// `limit`: the implementation aborts its request on time-out and throws TimeoutError, so a
// write that timed out can never land later over a newer one. Failures throw the typed errors
// of app/platform/base/errors.h (DatabaseError, SocketError, TimeoutError, HttpStatusError).
class PatientRowStore {
public:
  virtual ~PatientRowStore() = default;

  // The row with this id, or nothing when no row of the signed-in user has it.
  virtual QCoro::Task<std::optional<Json>> loadRow(QString patientId,
                                                   std::chrono::milliseconds limit) = 0;
  // Writes `fields` (column -> value) into the row with this id. Throws DatabaseError when no
  // row of the signed-in user has the id, so a save never reports success for nothing written.
  virtual QCoro::Task<> updateRow(QString patientId, Json fields,
                                  std::chrono::milliseconds limit) = 0;
};

}  // namespace tirva
