/*
 * Reads one patient's stored duration with a single-row query and checks its type before returning
 * it.
 */
#include "app/recording/hosted_stored_duration_reader.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/hosted_patient_row_store.h"

namespace tirva {

QCoro::Task<std::optional<qint64>> HostedStoredDurationReader::storedSeconds(QString patientId) {
  const qint64 id = patientRowNumber(patientId);
  HostedQuery query = client_.from(QStringLiteral("patients"))
                          .select(QStringLiteral("dauer"))
                          .eq(QStringLiteral("id"), Json(id));
  const std::optional<Json> row = co_await query.maybeSingle(kReadLimit);
  if (!row) co_return std::nullopt;
  const auto dauer = row->find("dauer");
  // Null is sorted out ahead of the type test, which would otherwise throw for a patient without a
  // duration.
  if (dauer == row->end() || dauer->is_null()) co_return std::nullopt;
  // Without this check get<qint64>() would cut a stored 90.5 to 90.
  if (!dauer->is_number_integer()) {
    throw DatabaseError(QString(), QStringLiteral("The stored duration is no whole number"));
  }
  co_return dauer->get<qint64>();
}

}  // namespace tirva
