/*
 * Builds a REST query in memory and turns it into one HTTP call. The chained methods only record
 * method, columns, filters, order and body; nothing is sent until a final call runs send, which
 * assembles the request and throws on an unsuccessful status. The final calls differ in how they
 * treat the answer: as an array, as raw text, or as a single row.
 */
#include "app/platform/hosted/hosted_query.h"

#include "app/platform/base/errors.h"

#include <QUrl>

namespace tirva {

namespace {

const QString kNoSingleRow = QStringLiteral("PGRST116");

// Quoted for lists: the dialect reserves commas, brackets, dots and quotes.
QString quotedValue(const Json& value) {
  QString text = restValueText(value);
  // Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
  // for the quotes would be doubled too.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
      .replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// The string "5" and the number 5 both give 5, and a JSON null gives null, the form an "is."
// filter needs.
QString restValueText(const Json& value) {
  if (value.is_string()) return value.get<QString>();
  return QString::fromStdString(value.dump());
}

HostedQuery::HostedQuery(HostedTransport& transport, const HostedAuth& auth, QString table)
    : transport_(&transport), auth_(&auth), table_(std::move(table)) {}

HostedQuery& HostedQuery::select(const QString& columns) {
  // Drops white space outside double quotes only: id, "full name" becomes id,"full name", so
  // quoted column names keep their spaces.
  QString compact;
  bool quoted = false;
  for (const QChar c : columns) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && c.isSpace()) continue;
    compact += c;
  }
  columns_ = compact;
  return *this;
}

HostedQuery& HostedQuery::filter(const QString& column, const QString& expression) {
  // Appended, not replaced: gte with 5 and lt with 10 on one column are both sent and together
  // form a range.
  filters_.append({column, expression});
  return *this;
}

HostedQuery& HostedQuery::eq(const QString& column, const Json& value) {
  return filter(column, QStringLiteral("eq.") + restValueText(value));
}

HostedQuery& HostedQuery::neq(const QString& column, const Json& value) {
  return filter(column, QStringLiteral("neq.") + restValueText(value));
}

HostedQuery& HostedQuery::gte(const QString& column, const Json& value) {
  return filter(column, QStringLiteral("gte.") + restValueText(value));
}

HostedQuery& HostedQuery::lt(const QString& column, const Json& value) {
  return filter(column, QStringLiteral("lt.") + restValueText(value));
}

HostedQuery& HostedQuery::is(const QString& column, const Json& value) {
  return filter(column, QStringLiteral("is.") + restValueText(value));
}

HostedQuery& HostedQuery::in(const QString& column, const std::vector<Json>& values) {
  QStringList items;
  // Each item is quoted, numbers too: 1 and "a,b" give in.("1","a,b"), where the comma inside the
  // second item does not split it. An empty list gives in.().
  for (const Json& value : values) items.append(quotedValue(value));
  return filter(column, QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')'));
}

HostedQuery& HostedQuery::orFilter(const QString& filters) {
  // "or" takes the place of the column name. The filters pass through unchanged, so the caller
  // must quote reserved characters in their values.
  return filter(QStringLiteral("or"), QLatin1Char('(') + filters + QLatin1Char(')'));
}

HostedQuery& HostedQuery::order(const QString& column, bool ascending, bool nullsFirst) {
  // Repeated calls add sort keys in call order: order("a", true) and then order("b") are sent as
  // a.asc.nullslast,b.desc.nullslast.
  orders_.append(column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                 (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
  return *this;
}

HostedQuery& HostedQuery::limit(int count) {
  limit_ = count;
  return *this;
}

HostedQuery& HostedQuery::insert(const Json& values) {
  method_ = "POST";
  body_ = values;
  return *this;
}

HostedQuery& HostedQuery::update(const Json& values) {
  method_ = "PATCH";
  body_ = values;
  return *this;
}

HostedQuery& HostedQuery::upsert(const Json& values, const QString& onConflict) {
  // An upsert is an insert with a conflict target; the recorded target makes send add both the
  // on_conflict parameter and the merge preference.
  insert(values);
  onConflict_ = onConflict;
  return *this;
}

HostedQuery& HostedQuery::remove() {
  method_ = "DELETE";
  // A body recorded by an earlier insert or update must not travel with the DELETE.
  body_.reset();
  return *this;
}

QCoro::Task<HttpResponse> HostedQuery::send(bool singleObject, std::chrono::milliseconds limit) {
  // The recorded parts are copied into the call, not moved, so the query still holds them
  // afterwards.
  HostedCall call;
  call.method = method_;
  call.path = QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table_));
  // Values travel percent-encoded; the server reads them back as plain text.
  const auto add = [&call](const QString& key, const QString& value) {
    // Encoding keeps query syntax out of the values: "a&b" is sent as a%26b instead of starting a
    // new parameter.
    call.query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                            QString::fromLatin1(QUrl::toPercentEncoding(value)));
  };
  if (columns_) add(QStringLiteral("select"), *columns_);
  for (const auto& [column, expression] : filters_) add(column, expression);
  if (!orders_.isEmpty()) add(QStringLiteral("order"), orders_.join(QLatin1Char(',')));
  if (limit_) add(QStringLiteral("limit"), QString::number(*limit_));
  if (onConflict_) add(QStringLiteral("on_conflict"), *onConflict_);
  call.body = body_;
  QByteArray prefer;
  // Asks the server to return the written rows, which execute and single read. For an upsert the
  // header becomes resolution=merge-duplicates,return=representation.
  if (method_ != "GET") prefer = "return=representation";
  if (onConflict_) prefer = "resolution=merge-duplicates," + prefer;
  if (!prefer.isEmpty()) call.headers.append(HttpHeader("Prefer", prefer));
  // With this media type the server answers one bare object and fails the request unless exactly
  // one row matches; that failure is the error single reports.
  if (singleObject) call.headers.append(HttpHeader("Accept", "application/vnd.pgrst.object+json"));
  const QString operation = QStringLiteral("Query of table ") + table_;
  HttpResponse response =
      co_await transport_->send(std::move(call), auth_->bearerToken(), limit, operation);
  if (!response.isSuccess()) throwDatabaseError(response);
  co_return response;
}

QCoro::Task<Json> HostedQuery::execute(std::chrono::milliseconds limit) {
  // table_ is read again after this wait, so the query object must live until the task has
  // finished.
  const HttpResponse response = co_await send(false, limit);
  // Moved, not copied: a list of thousands of rows is read once.
  Json rows = responseJson(response, QStringLiteral("Query of table ") + table_);
  // An empty body is parsed as null; callers get an empty array instead.
  if (rows.is_null()) rows = Json::array();
  co_return rows;
}

QCoro::Task<QByteArray> HostedQuery::executeText(std::chrono::milliseconds limit) {
  const HttpResponse response = co_await send(false, limit);
  // The text is not parsed here, so malformed JSON goes unnoticed, and an empty body stays empty
  // instead of becoming an array.
  co_return response.body;
}

QCoro::Task<Json> HostedQuery::single(std::chrono::milliseconds limit) {
  const HttpResponse response = co_await send(true, limit);
  co_return responseJson(response, QStringLiteral("Query of table ") + table_);
}

QCoro::Task<std::optional<Json>> HostedQuery::maybeSingle(std::chrono::milliseconds limit) {
  // Asks for a plain array because the single-object form treats zero rows as an error. Here 0
  // rows give nothing, 1 row gives that row, and 3 rows throw the same code as single.
  const Json rows = co_await execute(limit);
  if (!rows.is_array())
    throw HttpStatusError(
        200, QStringLiteral("Query of table ") + table_ + QStringLiteral(": malformed answer"));
  if (rows.empty()) co_return std::nullopt;
  if (rows.size() > 1) {
    throw DatabaseError(kNoSingleRow,
                        QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                        QStringLiteral("The result contains %1 rows").arg(rows.size()));
  }
  co_return rows.front();
}

}  // namespace tirva
