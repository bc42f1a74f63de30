#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace devstack {

// One entry of "select": "*", "col", "alias:col", "alias:col->a->>b".
struct SelectItem {
  QString alias;
  QString column;
  QStringList jsonKeys;
  bool lastAsText = false;  // the last step is ->> (text) rather than -> (JSON)
};

// A filter tree of the REST dialect: a condition "col=op.value" or a group "or=(...)".
struct RestFilter {
  enum class Kind { condition, allOf, anyOf };
  Kind kind = Kind::condition;
  bool negated = false;
  QString column;
  QString op;  // eq, neq, gt, gte, lt, lte, like, ilike, is, in
  QString value;
  std::vector<RestFilter> children;
};

struct RestOrder {
  QString column;
  bool ascending = true;
  std::optional<bool> nullsFirst;
};

struct RestQuery {
  std::vector<SelectItem> select;   // empty reads "*"
  std::vector<RestFilter> filters;  // all must hold
  std::vector<RestOrder> order;
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  QStringList onConflict;
};

// Parses the decoded query items of a table request. Malformed input throws ApiFailure
// "PGRST100" (400). Names are not checked here; the SQL builder checks them.
RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items);
// The values of "in.(a,"b,c")".
QStringList parseInList(const QString& list);

}  // namespace devstack
