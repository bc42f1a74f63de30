/*
 * Serves table and function requests by turning each into SQL that runs under the caller's role.
 * handle checks the tokens, opens a transaction, sets role and claims, and lets route choose
 * between table and procedure; a failure thrown on that way rolls the transaction back and becomes
 * a JSON error answer. seed and allRows use the same statement builder but skip handle, so they
 * run without a role change and their exceptions reach the caller.
 */
#include "devstack/hosted/rest_api.h"

#include "devstack/hosted/rest_rows_json.h"
#include "devstack/hosted/rest_sql.h"

#include <QUrl>

namespace devstack {

using tirva::Json;

namespace {

const QStringList kApiRoles{QStringLiteral("anon"), QStringLiteral("authenticated"),
                            QStringLiteral("service_role")};

// Empty details and hint go out as JSON null, so the answer has the same four keys for each
// failure.
ApiResponse failureAnswer(const ApiFailure& failure) {
  return ApiResponse::json(
      failure.status,
      Json{{"code", failure.code},
           {"details", failure.details.isEmpty() ? Json(nullptr) : Json(failure.details)},
           {"hint", failure.hint.isEmpty() ? Json(nullptr) : Json(failure.hint)},
           {"message", failure.message}});
}

// The HTTP status the hosted API gives a database error.
int statusOf(const PgError& error, const QString& role) {
  const QString& state = error.sqlState;
  // 42501 is PostgreSQL's "insufficient privilege": 401 for an anonymous caller, who could still
  // sign in, and 403 for one whose role is already known.
  if (state == QLatin1String("42501")) return role == QLatin1String("anon") ? 401 : 403;
  // Unique (23505) and foreign key (23503) violations must be tested before the prefix "23" below,
  // which would give them 400. A not-null violation, 23502, does fall through to 400.
  if (state == QLatin1String("23505") || state == QLatin1String("23503")) return 409;
  if (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
      state.startsWith(QLatin1String("42")) || state.startsWith(QLatin1String("P0"))) {
    return 400;
  }
  // What is left, such as the lost connection's 08006 or a statement timeout, is not the request's
  // doing.
  return 500;
}

// Looks for a substring, so one header can carry several preferences:
// "return=representation,resolution=merge-duplicates" satisfies both questions.
bool prefers(const ApiRequest& request, const char* preference) {
  return request.header("Prefer").contains(preference);
}

}  // namespace

RestApi::RestApi(AuthApi& auth, PgConnection& database, SchemaCatalog& catalog)
    : auth_(auth), database_(database), catalog_(catalog) {}

// The apikey header has to hold a valid anon or service_role token even when a bearer token is
// present. The bearer token then decides who the caller is: an anon key with a user's token runs
// as that user, and the key alone runs as the key's role.
TokenClaims RestApi::caller(const ApiRequest& request) const {
  const auto key = auth_.verifyToken(request.header("apikey"));
  if (!key || (key->role != QLatin1String("anon") && key->role != QLatin1String("service_role"))) {
    throw ApiFailure(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid API key"));
  }
  const QByteArray bearer = request.bearerToken();
  if (bearer.isEmpty()) return *key;
  const auto claims = auth_.verifyToken(bearer);
  if (!claims)
    throw ApiFailure(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired or invalid"));
  // Keeps the role to the fixed names, since handle puts it into the text of SET LOCAL ROLE, where
  // a bound parameter is not possible.
  if (!kApiRoles.contains(claims->role))
    throw ApiFailure(401, QStringLiteral("PGRST301"), QStringLiteral("JWT role is not allowed"));
  return *claims;
}

std::optional<ApiResponse> RestApi::handle(const ApiRequest& request) {
  if (!request.path.startsWith(QLatin1String("/rest/v1/"))) return std::nullopt;
  // Declared outside the try block so that the PgError handler can pass it to statusOf; it is
  // still empty if the error comes before the caller is known.
  QString role;
  try {
    const TokenClaims claims = caller(request);
    role = claims.role;
    return inTransaction(database_, [&] {
      // The role is one of three fixed names; the claims travel as a bound value.
      database_.exec(QStringLiteral("SET LOCAL ROLE ") + quoteIdentifier(claims.role));
      // The last argument `true` limits each setting to this transaction, as SET LOCAL does for
      // the role, so nothing of this caller remains on the shared connection for the next request.
      // This must run before route, or the policies would not see the claims.
      database_.exec(
          QStringLiteral("select set_config('request.jwt.claims', $1, true), "
                         "set_config('request.jwt.claim.sub', $2, true), "
                         "set_config('request.jwt.claim.role', $3, true)"),
          {tirva::toJsonBytes(claims.claims), claims.userId.toUtf8(), claims.role.toUtf8()});
      return route(request, claims);
    });
  } catch (const ApiFailure& failure) {
    return failureAnswer(failure);
  } catch (const PgError& error) {
    return failureAnswer(
        ApiFailure(statusOf(error, role), error.sqlState, error.message, error.detail, error.hint));
  }
}

ApiResponse RestApi::route(const ApiRequest& request, const TokenClaims&) {
  // Below the prefix, "rpc/add" calls the function add and "tasks" reads the table tasks;
  // "tasks/1" and an empty name answer 404.
  const QString rest = request.path.mid(QStringLiteral("/rest/v1/").size());
  if (rest.startsWith(QLatin1String("rpc/"))) return procedure(request, rest.mid(4));
  if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
    throw ApiFailure(404, QStringLiteral("PGRST125"),
                     QStringLiteral("Invalid path specified in request URL"));
  return table(request, rest);
}

Json RestApi::run(const RestStatement& statement) {
  auto rows = tirva::parseJson(runText(statement));
  return rows.value_or(Json::array());
}

// Takes only the first value of the first row, so the statement has to gather its rows into one
// JSON text itself. No row or SQL NULL reads as an empty array.
QByteArray RestApi::runText(const RestStatement& statement) {
  const PgResult result = database_.exec(statement.sql, statement.params);
  return result.scalar().value_or(QByteArrayLiteral("[]"));
}

ApiResponse RestApi::table(const ApiRequest& request, const QString& name) {
  const RestQuery query = parseRestQuery(request.query);
  RestSqlBuilder builder(catalog_, name);
  Json body;
  // Only these two methods carry rows. A body that does not parse is refused before any table
  // statement runs.
  if (request.method == "POST" || request.method == "PATCH") {
    auto parsed = tirva::parseJson(request.body);
    if (!parsed)
      throw ApiFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    body = *parsed;
  }
  const bool oneObject = request.header("Accept").contains("application/vnd.pgrst.object+json");
  // A list read goes out as the database wrote it: thousands of rows are not parsed and
  // written again here.
  if (request.method == "GET" && !oneObject) {
    // Plain columns are written as JSON here: the database's JSON of 20,000 rows costs
    // several times the read itself.
    if (const std::optional<PlainSelect> plain = builder.plainSelect(query)) {
      const PgResult rows = database_.exec(plain->statement.sql, plain->statement.params);
      return ApiResponse{
          200, {{"Content-Type", "application/json"}}, rowsAsJson(rows, plain->columns)};
    }
    // Reached when the builder offers no plain form of the query; here the database writes the
    // JSON.
    return ApiResponse{200, {{"Content-Type", "application/json"}}, runText(builder.select(query))};
  }
  Json rows;
  int status = 200;
  if (request.method == "GET" || request.method == "HEAD") {
    rows = run(builder.select(query));
  } else if (request.method == "POST") {
    ConflictMode mode = ConflictMode::none;
    // The second test overrides the first, so a request that names both resolutions ignores
    // duplicates.
    if (prefers(request, "resolution=merge-duplicates")) mode = ConflictMode::merge;
    if (prefers(request, "resolution=ignore-duplicates")) mode = ConflictMode::ignore;
    rows = run(builder.insert(query, body, mode));
    status = 201;
  } else if (request.method == "PATCH") {
    rows = run(builder.update(query, body));
  } else if (request.method == "DELETE") {
    rows = run(builder.remove(query));
  } else {
    throw ApiFailure(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
  }
  if (oneObject) {
    // Thrown, so that a write that does not hit exactly one row is rolled back.
    if (rows.size() != 1) {
      throw ApiFailure(406, QStringLiteral("PGRST116"),
                       QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                       QStringLiteral("The result contains %1 rows").arg(rows.size()));
    }
    // A single-object request gets its row back even after a write that did not ask for
    // return=representation, because this comes before the check below.
    return ApiResponse::json(status, rows.front());
  }
  if (request.method != "GET" && !prefers(request, "return=representation")) {
    return ApiResponse::empty(request.method == "POST" ? 201 : 204);
  }
  return ApiResponse::json(status, rows);
}

// Calls a function of the catalog with the members of the JSON body as named arguments. The body
// {"a": 1, "b": null} gives, apart from quoting, public.f(a => $1::int4, b => $2::text), with the
// values 1 and NULL bound. Arguments that the body omits stay out of the call, so their SQL
// defaults apply.
ApiResponse RestApi::procedure(const ApiRequest& request, const QString& name) {
  const auto function = catalog_.function(name);
  if (!function) {
    throw ApiFailure(
        404, QStringLiteral("PGRST202"),
        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name));
  }
  // A blank body counts as a call without arguments, not as invalid JSON.
  auto parsed = request.body.trimmed().isEmpty() ? std::optional<Json>(Json::object())
                                                 : tirva::parseJson(request.body);
  if (!parsed || !parsed->is_object())
    throw ApiFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  QStringList arguments;
  std::vector<PgValue> params;
  for (const auto& [key, value] : parsed->items()) {
    const qsizetype index = function->argumentNames.indexOf(QString::fromStdString(key));
    // The second test keeps argumentTypes[index] in range: a name without a type entry is refused
    // like an unknown one.
    if (index < 0 || index >= function->argumentTypes.size()) {
      throw ApiFailure(
          404, QStringLiteral("PGRST202"),
          QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
              .arg(name, QString::fromStdString(key)));
    }
    // JSON null becomes SQL NULL and a string goes without its JSON quotes; numbers, booleans,
    // arrays and objects go as JSON text. The cast in the call turns that text into the argument's
    // type.
    if (value.is_null())
      params.emplace_back(std::nullopt);
    else if (value.is_string())
      params.emplace_back(value.get<QString>().toUtf8());
    else
      params.emplace_back(tirva::toJsonBytes(value));
    // Names and types come from the catalog, never from the request.
    arguments.append(QStringLiteral("%1 => $%2::%3")
                         .arg(quoteIdentifier(function->argumentNames[index]))
                         .arg(params.size())
                         .arg(function->argumentTypes[index]));
  }
  const QString call = QStringLiteral("public.%1(%2)")
                           .arg(quoteIdentifier(name), arguments.join(QStringLiteral(", ")));
  // Each form yields one text value. json_agg over no rows is NULL, hence the coalesce to an empty
  // array; a void function has no result to convert, so the literal null is answered.
  QString sql;
  if (function->returnsSet)
    sql = QStringLiteral("select coalesce(json_agg(r), '[]'::json)::text from %1 r").arg(call);
  else if (function->returnsVoid)
    sql = QStringLiteral("select 'null' from (select %1) r").arg(call);
  else
    sql = QStringLiteral("select to_json(%1)::text").arg(call);
  const PgResult result = database_.exec(sql, params);
  // A function that returns SQL NULL leaves no text from to_json, and the answer is then JSON
  // null.
  return ApiResponse{200, {{"Content-Type", "application/json"}}, result.scalar().value_or("null")};
}

Json RestApi::seed(const QString& name, const Json& rows, const QStringList& onConflict) {
  RestSqlBuilder builder(catalog_, name);
  RestQuery query;
  query.onConflict = onConflict;
  // Conflict columns alone switch the insert to merging; without them a duplicate key fails as a
  // PgError.
  return run(
      builder.insert(query, rows, onConflict.isEmpty() ? ConflictMode::none : ConflictMode::merge));
}

Json RestApi::allRows(const QString& name) {
  RestSqlBuilder builder(catalog_, name);
  // An empty RestQuery has no filter, limit or order, so callers cannot rely on the order of the
  // rows.
  return run(builder.select(RestQuery{}));
}

}  // namespace devstack
