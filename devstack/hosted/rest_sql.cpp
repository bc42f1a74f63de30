/*
 * Turns a parsed table request into one SQL text and the list of values it refers to as $1, $2 and
 * so on. The constructor checks the table; a public method then joins the WHERE, ORDER BY and
 * projection parts, which add values through bind(). A placeholder gets its number when its value
 * is stored, so the parts may be built in another order than they have in the SQL. The list is
 * shared by the parts and not emptied between calls, so one builder makes one statement.
 */
#include "devstack/hosted/rest_sql.h"

#include "devstack/hosted/api_exchange.h"

#include <QRegularExpression>
#include <QSet>

namespace devstack {

using tirva::Json;

namespace {

// An alias comes from the request and has no catalog entry, so this pattern is its check. The
// limit of 1 + 62 = 63 characters is PostgreSQL's usual identifier length.
bool isPlainName(const QString& name) {
  static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  return kName.match(name).hasMatch();
}

}  // namespace

// Keeps a reference to the catalog, which must outlive the builder. An unknown table throws here,
// so the other methods take table_ as known.
RestSqlBuilder::RestSqlBuilder(const SchemaCatalog& catalog, const QString& table)
    : catalog_(catalog), table_(table) {
  if (!catalog.hasTable(table)) {
    throw ApiFailure(404, QStringLiteral("42P01"),
                     QStringLiteral("relation \"public.%1\" does not exist").arg(table));
  }
  qualifiedTable_ = QStringLiteral("public.") + quoteIdentifier(table);
}

QString RestSqlBuilder::bind(PgValue value) {
  params_.push_back(std::move(value));
  return QStringLiteral("$%1").arg(params_.size());
}

// The prefix t is the alias each statement here gives its table; in update() it keeps the column
// apart from the record r. insert() and update() also call this just for the check.
QString RestSqlBuilder::column(const QString& name) const {
  if (!catalog_.hasColumn(table_, name)) {
    throw ApiFailure(400, QStringLiteral("42703"),
                     QStringLiteral("column %1.%2 does not exist").arg(table_, name));
  }
  return QStringLiteral("t.") + quoteIdentifier(name);
}

QString RestSqlBuilder::projection(const RestQuery& query) {
  if (query.select.empty()) return QStringLiteral("t.*");
  QStringList items;
  for (const SelectItem& item : query.select) {
    if (item.column == QLatin1String("*")) {
      if (!item.jsonKeys.isEmpty() || !item.alias.isEmpty()) {
        throw ApiFailure(400, QStringLiteral("PGRST100"),
                         QStringLiteral("failed to parse select: *"));
      }
      items.append(QStringLiteral("t.*"));
      continue;
    }
    // Each key wraps the expression so far: column data with keys a and b and lastAsText set gives
    // ((t."data" -> $1::text) ->> $2::text). The cast picks the operator for object keys, as ->
    // also takes integer positions.
    QString expression = column(item.column);
    for (qsizetype i = 0; i < item.jsonKeys.size(); ++i) {
      const bool asText = item.lastAsText && i == item.jsonKeys.size() - 1;
      expression = QStringLiteral("(%1 %2 %3::text)")
                       .arg(expression, asText ? QStringLiteral("->>") : QStringLiteral("->"),
                            bind(item.jsonKeys[i].toUtf8()));
    }
    const QString alias = item.alias.isEmpty() ? item.column : item.alias;
    if (!isPlainName(alias)) {
      throw ApiFailure(400, QStringLiteral("PGRST100"),
                       QStringLiteral("failed to parse select: alias ") + alias);
    }
    items.append(expression + QStringLiteral(" AS ") + quoteIdentifier(alias));
  }
  return items.join(QStringLiteral(", "));
}

// Calls itself for the children of a group. The parentheses keep a group's OR apart from the AND
// in where() and let NOT cover all of it: an anyOf of a eq 1 and b gt 2 becomes (t."a" = $1 OR
// t."b" > $2).
QString RestSqlBuilder::condition(const RestFilter& filter) {
  QString sql;
  if (filter.kind != RestFilter::Kind::condition) {
    QStringList parts;
    for (const RestFilter& child : filter.children) parts.append(condition(child));
    const QString glue =
        filter.kind == RestFilter::Kind::anyOf ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    sql = QLatin1Char('(') + (parts.isEmpty() ? QStringLiteral("TRUE") : parts.join(glue)) +
          QLatin1Char(')');
  } else {
    const QString target = column(filter.column);
    static const QHash<QString, QString> kComparisons{{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                      {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
    if (kComparisons.contains(filter.op)) {
      sql = QStringLiteral("%1 %2 %3")
                .arg(target, kComparisons[filter.op], bind(filter.value.toUtf8()));
    } else if (filter.op == QLatin1String("like") || filter.op == QLatin1String("ilike")) {
      // Requests write the wildcard as *, SQL as %. A % or _ already in the value stays a wildcard
      // too. The cast to text lets number and uuid columns be matched.
      QString pattern = filter.value;
      pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
      sql = QStringLiteral("%1::text %2 %3")
                .arg(target,
                     filter.op == QLatin1String("like") ? QStringLiteral("LIKE")
                                                        : QStringLiteral("ILIKE"),
                     bind(pattern.toUtf8()));
    } else if (filter.op == QLatin1String("is")) {
      static const QHash<QString, QString> kIs{
          {"null", "NULL"}, {"true", "TRUE"}, {"false", "FALSE"}, {"unknown", "UNKNOWN"}};
      // IS takes a keyword, not a parameter, so the word in the SQL comes from this table and not
      // from the request.
      const QString keyword = kIs.value(filter.value.toLower());
      if (keyword.isEmpty()) {
        throw ApiFailure(400, QStringLiteral("PGRST100"),
                         QStringLiteral("failed to parse filter: is.") + filter.value);
      }
      sql = target + QStringLiteral(" IS ") + keyword;
    } else {  // in
      const QStringList values = parseInList(filter.value);
      sql = QStringLiteral("%1 = ANY(%2)")
                .arg(target, bind(pgTextArray({values.begin(), values.end()})));
    }
  }
  return filter.negated ? QStringLiteral("NOT ") + sql : sql;
}

QString RestSqlBuilder::where(const RestQuery& query) {
  // Without filters there is no WHERE, and update() and remove() then cover every row of the
  // table.
  if (query.filters.empty()) return {};
  QStringList parts;
  for (const RestFilter& filter : query.filters) parts.append(condition(filter));
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString RestSqlBuilder::orderAndLimit(const RestQuery& query) {
  QString sql;
  QStringList orders;
  for (const RestOrder& order : query.order) {
    QString item =
        column(order.column) + (order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    if (order.nullsFirst)
      item += *order.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    orders.append(item);
  }
  if (!orders.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orders.join(QStringLiteral(", "));
  if (query.limit)
    sql += QStringLiteral(" LIMIT ") + bind(QByteArray::number(*query.limit)) +
           QStringLiteral("::bigint");
  if (query.offset)
    sql += QStringLiteral(" OFFSET ") + bind(QByteArray::number(*query.offset)) +
           QStringLiteral("::bigint");
  return sql;
}

// Every statement answers one JSON array of the projected rows.
QString RestSqlBuilder::aggregate(const QString& source, const RestQuery& query) {
  // json_agg over no rows gives NULL, hence the coalesce to an empty array. The source must call
  // its rows t, as projection() does; an ORDER BY in the subquery sets the order of the array.
  return QStringLiteral("SELECT coalesce(json_agg(x), '[]'::json)::text FROM (SELECT %1 FROM %2) x")
      .arg(projection(query), source);
}

RestStatement RestSqlBuilder::select(const RestQuery& query) {
  // Values are bound in the order filters, limit and offset, projection keys. With id eq 5, limit
  // 10 and the path data->a they are 5, 10 and a, so the SELECT list holds $3.
  const QString filtered = where(query);
  const QString ordered = orderAndLimit(query);
  const QString sql =
      aggregate(qualifiedTable_ + QStringLiteral(" AS t") + filtered + ordered, query);
  return {sql, params_};
}

std::optional<PlainSelect> RestSqlBuilder::plainSelect(const RestQuery& query) {
  // For these types the database's text needs at most quotes and escapes to become JSON. A boolean
  // or a timestamp looks different in json_agg's output.
  static const QHash<QString, JsonKind> kKinds{
      {"bigint", JsonKind::number},   {"integer", JsonKind::number},
      {"smallint", JsonKind::number}, {"text", JsonKind::text},
      {"uuid", JsonKind::text},       {"character varying", JsonKind::text}};
  if (query.select.empty()) return std::nullopt;
  std::vector<PlainColumn> columns;
  QStringList items;
  for (const SelectItem& item : query.select) {
    // An unknown column has an empty type and is declined too; select() is what throws for it.
    // Each nullopt is returned before the first bind(), so the same builder can still be used for
    // select().
    const auto kind = kKinds.constFind(catalog_.columnType(table_, item.column));
    if (item.column == QLatin1String("*") || !item.jsonKeys.isEmpty() || kind == kKinds.constEnd())
      return std::nullopt;
    const QString alias = item.alias.isEmpty() ? item.column : item.alias;
    if (!isPlainName(alias)) return std::nullopt;
    columns.push_back({alias.toUtf8(), *kind});
    items.append(column(item.column) + QStringLiteral(" AS ") + quoteIdentifier(alias));
  }
  const QString filtered = where(query);
  const QString sql =
      QStringLiteral("SELECT %1 FROM %2 AS t%3%4")
          .arg(items.join(QStringLiteral(", ")), qualifiedTable_, filtered, orderAndLimit(query));
  return PlainSelect{{sql, params_}, std::move(columns)};
}

RestStatement RestSqlBuilder::insert(const RestQuery& query, const Json& rows, ConflictMode mode) {
  const Json list = rows.is_array() ? rows : Json::array({rows});
  QStringList names;
  for (const Json& row : list) {
    if (!row.is_object())
      throw ApiFailure(400, QStringLiteral("PGRST102"),
                       QStringLiteral("All object keys must match"));
    for (const auto& [key, value] : row.items()) {
      // Collects the keys of all rows. A row that lacks one of them gets NULL there and not the
      // column's default, because the INSERT list names the column.
      const QString name = QString::fromStdString(key);
      column(name);
      if (!names.contains(name)) names.append(name);
    }
  }
  if (names.isEmpty())
    throw ApiFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  QStringList quoted;
  for (const QString& name : names) quoted.append(quoteIdentifier(name));
  QString sql =
      QStringLiteral(
          "WITH written AS (INSERT INTO %1 AS t (%2) SELECT %2 FROM "
          "json_populate_recordset(null::%1, %3::json)")
          .arg(qualifiedTable_, quoted.join(QStringLiteral(", ")), bind(tirva::toJsonBytes(list)));
  if (mode != ConflictMode::none) {
    if (query.onConflict.isEmpty()) {
      throw ApiFailure(400, QStringLiteral("PGRST100"), QStringLiteral("upsert needs on_conflict"));
    }
    QStringList keys;
    for (const QString& key : query.onConflict) {
      column(key);
      keys.append(quoteIdentifier(key));
    }
    // Conflict keys are equal already and stay out of SET. If only keys were sent, nothing is left
    // to set and the clause becomes DO NOTHING; rows skipped that way are missing from RETURNING
    // and so from the answer.
    QStringList updates;
    for (const QString& name : names) {
      if (!query.onConflict.contains(name))
        updates.append(QStringLiteral("%1 = EXCLUDED.%1").arg(quoteIdentifier(name)));
    }
    sql += QStringLiteral(" ON CONFLICT (%1) ").arg(keys.join(QStringLiteral(", ")));
    sql += mode == ConflictMode::ignore || updates.isEmpty()
               ? QStringLiteral("DO NOTHING")
               : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
  }
  sql += QStringLiteral(" RETURNING t.*) ") + aggregate(QStringLiteral("written AS t"), query);
  return {sql, params_};
}

// The body becomes the record r, and SET copies just the keys sent: an explicit null is stored, an
// absent key leaves its column alone. The query's order and limit are not used.
RestStatement RestSqlBuilder::update(const RestQuery& query, const Json& values) {
  if (!values.is_object() || values.empty()) {
    throw ApiFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  }
  QStringList assignments;
  for (const auto& [key, value] : values.items()) {
    const QString name = QString::fromStdString(key);
    column(name);
    assignments.append(QStringLiteral("%1 = r.%1").arg(quoteIdentifier(name)));
  }
  const QString source = bind(tirva::toJsonBytes(values));
  const QString filtered = where(query);
  const QString sql =
      QStringLiteral(
          "WITH written AS (UPDATE %1 AS t SET %2 FROM json_populate_record(null::%1, %3::json) AS "
          "r%4 RETURNING t.*) ")
          .arg(qualifiedTable_, assignments.join(QStringLiteral(", ")), source, filtered) +
      aggregate(QStringLiteral("written AS t"), query);
  return {sql, params_};
}

RestStatement RestSqlBuilder::remove(const RestQuery& query) {
  const QString filtered = where(query);
  const QString sql = QStringLiteral("WITH written AS (DELETE FROM %1 AS t%2 RETURNING t.*) ")
                          .arg(qualifiedTable_, filtered) +
                      aggregate(QStringLiteral("written AS t"), query);
  return {sql, params_};
}

}  // namespace devstack
