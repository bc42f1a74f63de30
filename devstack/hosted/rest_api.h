#pragma once

#include "devstack/hosted/api_exchange.h"
#include "devstack/hosted/auth_api.h"
#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/schema_catalog.h"

#include <optional>

namespace devstack {

// The hosted project's REST dialect over the tables and functions of the schema "public".
// Each request runs in one transaction under the role of its token (anon, authenticated) with
// the token's claims set, so that the row-level security policies decide what it may see.
class RestApi {
public:
  RestApi(AuthApi& auth, PgConnection& database, SchemaCatalog& catalog);

  // Answers requests below /rest/v1; none for other paths.
  std::optional<ApiResponse> handle(const ApiRequest& request);
  // Inserts rows as the database owner, past the policies (control API seeding). With
  // `onConflict`, a row whose values in those columns exist already updates that row.
  tirva::Json seed(const QString& table, const tirva::Json& rows,
                   const QStringList& onConflict = {});
  // Every row of a table as the database owner (control API inspection).
  tirva::Json allRows(const QString& table);

private:
  ApiResponse route(const ApiRequest& request, const TokenClaims& caller);
  ApiResponse table(const ApiRequest& request, const QString& name);
  ApiResponse procedure(const ApiRequest& request, const QString& name);
  TokenClaims caller(const ApiRequest& request) const;
  tirva::Json run(const struct RestStatement& statement);
  // The statement's JSON array as the database wrote it.
  QByteArray runText(const struct RestStatement& statement);

  AuthApi& auth_;
  PgConnection& database_;
  SchemaCatalog& catalog_;
};

}  // namespace devstack
