#pragma once

#include "app/platform/base/json.h"
#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/rest_query.h"
#include "devstack/hosted/schema_catalog.h"

#include <QString>

#include <vector>

namespace devstack {

// A statement whose only answer is one JSON text, with its bound values.
struct RestStatement {
  QString sql;
  std::vector<PgValue> params;
};

enum class ConflictMode { none, merge, ignore };

// Translates table requests into parameterised SQL. Table, column, key and alias names are
// checked against the catalog (unknown ones throw ApiFailure); every value is bound.
class RestSqlBuilder {
public:
  RestSqlBuilder(const SchemaCatalog& catalog, const QString& table);

  RestStatement select(const RestQuery& query);
  RestStatement insert(const RestQuery& query, const tirva::Json& rows, ConflictMode mode);
  RestStatement update(const RestQuery& query, const tirva::Json& values);
  RestStatement remove(const RestQuery& query);

private:
  QString bind(PgValue value);
  QString column(const QString& name) const;
  QString projection(const RestQuery& query);
  QString condition(const RestFilter& filter);
  QString where(const RestQuery& query);
  QString orderAndLimit(const RestQuery& query);
  QString aggregate(const QString& source, const RestQuery& query);

  const SchemaCatalog& catalog_;
  QString table_;
  QString qualifiedTable_;
  std::vector<PgValue> params_;
};

}  // namespace devstack
