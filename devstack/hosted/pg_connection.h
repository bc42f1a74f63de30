#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;

namespace devstack {

// A failed statement, with PostgreSQL's SQLSTATE and texts.
class PgError : public std::runtime_error {
public:
  PgError(QString sqlState, QString message, QString detail = {}, QString hint = {});
  QString sqlState;
  QString message;
  QString detail;
  QString hint;
};

using PgValue = std::optional<QByteArray>;  // none is SQL NULL

struct PgResult {
  std::vector<QByteArray> columns;
  std::vector<std::vector<PgValue>> rows;

  bool empty() const { return rows.empty(); }
  // The first row's first value, or none.
  PgValue scalar() const;
};

// One blocking libpq connection. Every value travels as a bound parameter in text form, never
// inside the statement text. Statements have a server-side time limit (statement_timeout).
class PgConnection {
public:
  explicit PgConnection(const QString& conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PgResult exec(const QString& sql, const std::vector<PgValue>& params = {});
  // Runs a script of several statements without parameters (trusted migration files only).
  void execScript(const QByteArray& script);

private:
  pg_conn* connection_ = nullptr;
};

// Runs `work` inside BEGIN ... COMMIT; any exception rolls back and propagates.
template <typename Work>
auto inTransaction(PgConnection& connection, Work&& work) {
  connection.exec(QStringLiteral("BEGIN"));
  try {
    auto result = work();
    connection.exec(QStringLiteral("COMMIT"));
    return result;
  } catch (...) {
    connection.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

// A literal for a text[] parameter; the elements are quoted, so any text is safe in them.
QByteArray pgTextArray(const std::vector<QString>& items);

}  // namespace devstack
