/*
 * Sends one delete that returns the ids it removed, so an answer without ids shows that nothing
 * matched.
 */
#include "app/patients/patient_row_deletion.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

QCoro::Task<> deletePatientRow(HostedClient& client, QString patientId,
                               std::chrono::milliseconds limit) {
  HostedQuery remove = client.from(QStringLiteral("patients"));
  // Without the eq filter the request would not be limited to this patient.
  remove.remove().eq(QStringLiteral("id"), Json(patientId)).select(QStringLiteral("id"));
  const Json removed = co_await remove.execute(limit);
  if (!removed.is_array() || removed.empty())
    throw DatabaseError(QStringLiteral("PGRST116"), QStringLiteral("No patient was deleted"));
}

}  // namespace tirva
