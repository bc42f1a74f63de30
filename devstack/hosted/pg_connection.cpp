/*
 * Wraps a libpq connection so that failures surface as PgError and results as Qt values that own
 * their bytes. The constructor opens the connection and sets the time limit, exec runs one
 * statement with bound parameters, and execScript sends a whole script. Both clear their PGresult
 * on the way out, whether they return or throw.
 */
#include "devstack/hosted/pg_connection.h"

#include <libpq-fe.h>

namespace devstack {

// The base class is initialised before the members, so the what() text is built while both strings
// are still intact; moving them comes after.
PgError::PgError(QString state, QString text, QString detailText, QString hintText)
    : std::runtime_error((state + QStringLiteral(": ") + text).toStdString()),
      sqlState(std::move(state)),
      message(std::move(text)),
      detail(std::move(detailText)),
      hint(std::move(hintText)) {}

PgValue PgResult::scalar() const {
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return rows.front().front();
}

PgConnection::PgConnection(const QString& conninfo) {
  connection_ = PQconnectdb(conninfo.toUtf8().constData());
  if (PQstatus(connection_) != CONNECTION_OK) {
    // The text belongs to the connection, so it is copied before PQfinish. libpq wants PQfinish
    // after a failed connect too, and the destructor does not run when a constructor throws.
    const QString message = QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
    PQfinish(connection_);
    connection_ = nullptr;
    throw PgError(QStringLiteral("08006"), message);
  }
  exec(QStringLiteral("SET statement_timeout = '10s'"));
}

PgConnection::~PgConnection() {
  if (connection_) PQfinish(connection_);
}

PgResult PgConnection::exec(const QString& sql, const std::vector<PgValue>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // A null pointer is how libpq takes SQL NULL. The other pointers borrow from `params`, which
  // outlives the call.
  for (const PgValue& param : params) values.push_back(param ? param->constData() : nullptr);
  PGresult* result =
      PQexecParams(connection_, sql.toUtf8().constData(), static_cast<int>(values.size()), nullptr,
                   values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const auto field = [result](int code) {
      const char* text = PQresultErrorField(result, code);
      return text ? QString::fromUtf8(text) : QString();
    };
    PgError error(field(PG_DIAG_SQLSTATE), field(PG_DIAG_MESSAGE_PRIMARY),
                  field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
    // Failures raised by libpq itself, such as a lost connection, carry no SQLSTATE; the
    // connection's own message then stands in.
    if (error.sqlState.isEmpty()) {
      error = PgError(QStringLiteral("08006"),
                      QString::fromUtf8(PQerrorMessage(connection_)).trimmed());
    }
    PQclear(result);
    throw error;
  }
  PgResult answer;
  const int columns = PQnfields(result);
  for (int c = 0; c < columns; ++c) answer.columns.emplace_back(PQfname(result, c));
  const int rows = PQntuples(result);
  for (int r = 0; r < rows; ++r) {
    std::vector<PgValue> row;
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result, r, c)) {
        row.emplace_back(std::nullopt);
      } else {
        // Copies the bytes, so the row stays valid after PQclear.
        row.emplace_back(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
      }
    }
    answer.rows.push_back(std::move(row));
  }
  PQclear(result);
  return answer;
}

void PgConnection::execScript(const QByteArray& script) {
  // PQexec runs the statements as one transaction unless the script has its own transaction
  // commands, and stops at the first that fails.
  PGresult* result = PQexec(connection_, script.constData());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    PgError error(QString::fromUtf8(state ? state : "08006"),
                  QString::fromUtf8(PQerrorMessage(connection_)).trimmed());
    PQclear(result);
    throw error;
  }
  PQclear(result);
}

QByteArray pgTextArray(const std::vector<QString>& items) {
  QByteArray literal = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) literal += ',';
    QByteArray item = items[i].toUtf8();
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled as well. The item a"b becomes "a\"b".
    item.replace('\\', "\\\\").replace('"', "\\\"");
    literal += '"' + item + '"';
  }
  return literal + '}';
}

}  // namespace devstack
