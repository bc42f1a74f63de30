#pragma once

#include "app/platform/base/json.h"
#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/rest_query.h"
#include "devstack/hosted/schema_catalog.h"

#include <QString>

#include <optional>
#include <vector>

namespace devstack {

// A statement whose only answer is one JSON text, with its bound values.
struct RestStatement {
  QString sql;
  std::vector<PgValue> params;
};

enum class ConflictMode { none, merge, ignore };

// How a column of a plain list read is written into the JSON answer.
enum class JsonKind { number, text };

struct PlainColumn {
  QByteArray name;
  JsonKind kind;
};

// A list read of plain columns: the rows as the database gives them, each column written as
// JSON by the stand-in itself.
struct PlainSelect {
  RestStatement statement;
  std::vector<PlainColumn> columns;
};

// Translates table requests into parameterised SQL. Table, column, key and alias names are
// checked against the catalog (unknown ones throw ApiFailure); every value is bound.
class RestSqlBuilder {
public:
  RestSqlBuilder(const SchemaCatalog& catalog, const QString& table);

  RestStatement select(const RestQuery& query);
  // The same read without the database's JSON, when every selected item is a column of a
  // number, text or uuid type (no "*", no JSON path); none otherwise.
  std::optional<PlainSelect> plainSelect(const RestQuery& query);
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
