#pragma once

#include "app/platform/base/json.h"
#include "app/platform/hosted/hosted_auth.h"
#include "app/platform/hosted/hosted_transport.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

// A query of one table over the hosted project's REST dialect, built step by step and sent by
// one of the final calls. Failures throw DatabaseError (the REST code, e.g. "PGRST116", or the
// database's SQLSTATE), SocketError and TimeoutError.
//
//   client.from("users").select("id, specialty").eq("user_id", id).single(limit)
class HostedQuery {
public:
  HostedQuery(HostedTransport& transport, const HostedAuth& auth, QString table);

  // Columns to read, also of the rows a mutation returns; "alias:col->a->>b" reads JSON paths.
  HostedQuery& select(const QString& columns = QStringLiteral("*"));
  HostedQuery& eq(const QString& column, const Json& value);
  HostedQuery& neq(const QString& column, const Json& value);
  // `column >= value` and `column < value`.
  HostedQuery& gte(const QString& column, const Json& value);
  HostedQuery& lt(const QString& column, const Json& value);
  // `value` is null, true or false.
  HostedQuery& is(const QString& column, const Json& value);
  HostedQuery& in(const QString& column, const std::vector<Json>& values);
  // Filters in the dialect's own syntax, any of which may hold: "a.eq.1,b.is.null".
  HostedQuery& orFilter(const QString& filters);
  // Without a direction the order is descending with nulls last.
  HostedQuery& order(const QString& column, bool ascending = false, bool nullsFirst = false);
  HostedQuery& limit(int count);

  HostedQuery& insert(const Json& values);
  HostedQuery& update(const Json& values);
  HostedQuery& upsert(const Json& values, const QString& onConflict);
  HostedQuery& remove();

  // Every matching (or written) row, as a JSON array.
  QCoro::Task<Json> execute(std::chrono::milliseconds limit);
  // The same rows as the answer's JSON text, for a reader of thousands of rows that takes what
  // it needs from them in one pass instead of building the whole document.
  QCoro::Task<QByteArray> executeText(std::chrono::milliseconds limit);
  // Exactly one row; no or several rows fail with DatabaseError "PGRST116".
  QCoro::Task<Json> single(std::chrono::milliseconds limit);
  // None or one row; several rows fail with DatabaseError "PGRST116".
  QCoro::Task<std::optional<Json>> maybeSingle(std::chrono::milliseconds limit);

private:
  QCoro::Task<HttpResponse> send(bool singleObject, std::chrono::milliseconds limit);
  HostedQuery& filter(const QString& column, const QString& expression);

  HostedTransport* transport_;
  const HostedAuth* auth_;
  QString table_;
  QByteArray method_ = "GET";
  std::optional<QString> columns_;
  QList<QPair<QString, QString>> filters_;
  QStringList orders_;
  std::optional<int> limit_;
  std::optional<Json> body_;
  std::optional<QString> onConflict_;
};

// The text of a filter value in the REST dialect: strings as they are, other scalars as JSON.
QString restValueText(const Json& value);

}  // namespace tirva
