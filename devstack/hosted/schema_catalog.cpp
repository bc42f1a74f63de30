/*
 * Reads the names and types in the schema "public" with two queries and answers lookups from
 * memory afterwards. load() has to run before the lookups, which otherwise find nothing, and again
 * after a schema change. It fills the column lists and the type map from the same rows, so a name
 * found in one is in the other.
 */
#include "devstack/hosted/schema_catalog.h"

namespace devstack {

namespace {
QString text(const PgValue& value) {
  return value ? QString::fromUtf8(*value) : QString();
}
}  // namespace

void SchemaCatalog::load(PgConnection& connection) {
  columns_.clear();
  types_.clear();
  functions_.clear();
  // The null type modifier makes format_type give "character varying" without a length, the form
  // RestSqlBuilder::plainSelect() looks up. A table without columns yields no row and so counts as
  // unknown.
  const PgResult columns = connection.exec(QStringLiteral(
      "select c.relname, a.attname, format_type(a.atttypid, null) from pg_class c "
      "join pg_namespace n on n.oid = c.relnamespace "
      "join pg_attribute a on a.attrelid = c.oid "
      "where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not "
      "a.attisdropped "
      "order by c.relname, a.attnum"));
  for (const auto& row : columns.rows) {
    columns_[text(row[0])].append(text(row[1]));
    types_[text(row[0])].insert(text(row[1]), text(row[2]));
  }
  const PgResult functions = connection.exec(
      QStringLiteral("select p.proname, coalesce(array_to_string(p.proargnames, ','), ''), "
                     "coalesce((select string_agg(format_type(t, null), ',' order by i) "
                     "          from unnest(p.proargtypes) with ordinality as a(t, i)), ''), "
                     "p.proretset, p.prorettype = 'void'::regtype "
                     "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                     "where n.nspname = 'public' and p.prokind = 'f'"));
  for (const auto& row : functions.rows) {
    CatalogFunction function;
    function.name = text(row[0]);
    // proargnames can also hold the names of OUT arguments, while proargtypes has inputs only, so
    // the two lists may differ in length.
    function.argumentNames = text(row[1]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    function.argumentTypes = text(row[2]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    function.returnsSet = text(row[3]) == QLatin1String("t");
    function.returnsVoid = text(row[4]) == QLatin1String("t");
    // Overloads share a name, so the one read last replaces the others.
    functions_.insert(function.name, function);
  }
}

bool SchemaCatalog::hasColumn(const QString& table, const QString& column) const {
  const auto it = columns_.constFind(table);
  return it != columns_.constEnd() && it->contains(column);
}

QString SchemaCatalog::columnType(const QString& table, const QString& column) const {
  return types_.value(table).value(column);
}

// The reference points into the catalog and holds until the next load().
const QStringList& SchemaCatalog::columns(const QString& table) const {
  static const QStringList none;
  const auto it = columns_.constFind(table);
  return it == columns_.constEnd() ? none : *it;
}

std::optional<CatalogFunction> SchemaCatalog::function(const QString& name) const {
  const auto it = functions_.constFind(name);
  if (it == functions_.constEnd()) return std::nullopt;
  return *it;
}

// A quote inside the name is doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace devstack
