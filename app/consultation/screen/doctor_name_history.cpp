/*
 * Reads and writes the signing names through the hosted client, each call as one query with a time
 * limit. Both calls turn exceptions from the query into a log entry, so callers can't tell a
 * failed load from an empty history.
 */
#include "app/consultation/screen/doctor_name_history.h"

#include "app/documentation/hosted_user.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

DoctorNameHistory::DoctorNameHistory(HostedClient& client) : client_(client) {}

QCoro::Task<QStringList> DoctorNameHistory::load() {
  QStringList names;
  try {
    HostedQuery query = client_.from(kTable);
    query.select(QStringLiteral("name")).order(QStringLiteral("last_used_at")).limit(kMaxNames);
    const Json rows = co_await query.execute(kQueryLimit);
    for (const Json& row : rows) {
      // A row without "name" yields null here and is skipped by the string check, as is a null
      // name.
      const Json name = row.value("name", Json());
      if (name.is_string()) names.append(QString::fromStdString(name.get<std::string>()));
    }
  } catch (...) {
    logWarning(QStringLiteral("[DoctorNameHistory] load failed: ") +
               describeError(std::current_exception()));
    // Drops names gathered before the failure, so the result is never a partial list.
    names.clear();
  }
  co_return names;
}

QCoro::Task<> DoctorNameHistory::add(QString name) {
  const QString trimmed = name.trimmed();
  const std::optional<QString> userId = signedInUserId(client_);
  if (trimmed.isEmpty() || !userId) co_return;
  try {
    const Json row{{"user_id", *userId},
                   {"name", trimmed},
                   {"last_used_at", client_.clock().now().toUTC().toString(Qt::ISODateWithMs)}};
    HostedQuery query = client_.from(kTable);
    // A conflict is judged on these two columns, though the row carries no "name_key" itself.
    query.upsert(row, QStringLiteral("user_id,name_key"));
    co_await query.execute(kQueryLimit);
  } catch (...) {
    logWarning(QStringLiteral("[DoctorNameHistory] add failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
