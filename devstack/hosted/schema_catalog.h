#pragma once

#include "devstack/hosted/pg_connection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace devstack {

struct CatalogFunction {
  QString name;
  QStringList argumentNames;
  QStringList argumentTypes;  // as format_type() gives them
  bool returnsSet = false;
  bool returnsVoid = false;
};

// The tables, columns and functions of the schema "public", read from the database. Every
// identifier a REST request names is checked here before it reaches a statement.
class SchemaCatalog {
public:
  void load(PgConnection& connection);

  bool hasTable(const QString& table) const { return columns_.contains(table); }
  bool hasColumn(const QString& table, const QString& column) const;
  const QStringList& columns(const QString& table) const;
  // The column's type as format_type() gives it ("bigint", "text"); empty for an unknown one.
  QString columnType(const QString& table, const QString& column) const;
  std::optional<CatalogFunction> function(const QString& name) const;

private:
  QHash<QString, QStringList> columns_;
  QHash<QString, QHash<QString, QString>> types_;
  QHash<QString, CatalogFunction> functions_;
};

// The identifier in double quotes. Only for names the catalog has confirmed.
QString quoteIdentifier(const QString& name);

}  // namespace devstack
