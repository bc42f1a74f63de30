#include "app/patients/stored_patient_ids.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

QCoro::Task<std::optional<qint64>> endId(HostedClient& client, QString userId, bool newest,
                                         std::chrono::milliseconds limit) {
  // Nulls first when descending, last when ascending: the orders of the id index read backwards
  // and forwards, so that the database stops at the first row of the user.
  HostedQuery query = client.from(QStringLiteral("patients"))
                          .select(QStringLiteral("id"))
                          .eq(QStringLiteral("user_id"), Json(userId))
                          .order(QStringLiteral("id"), !newest, newest)
                          .limit(1);
  const std::optional<Json> row = co_await query.maybeSingle(limit);
  if (!row) co_return std::nullopt;
  const Json& id = row->at("id");
  if (!id.is_number_integer()) throw DatabaseError({}, QStringLiteral("id is no whole number"));
  co_return id.get<qint64>();
}

}  // namespace

QCoro::Task<std::optional<std::pair<qint64, qint64>>> storedPatientIdRange(
    HostedClient& client, QString userId, std::chrono::milliseconds limit) {
  // Both ends asked at once, each task named before it is awaited (GCC 12, see runOffThread).
  QCoro::Task<std::optional<qint64>> oldest = endId(client, userId, false, limit);
  QCoro::Task<std::optional<qint64>> newest = endId(client, userId, true, limit);
  const std::optional<qint64> oldestId = co_await std::move(oldest);
  const std::optional<qint64> newestId = co_await std::move(newest);
  if (!oldestId || !newestId) co_return std::nullopt;
  co_return std::pair{*oldestId, *newestId};
}

}  // namespace tirva
