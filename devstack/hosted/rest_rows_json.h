#pragma once

#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/rest_sql.h"

#include <QByteArray>

#include <vector>

namespace devstack {

// The rows of a plain list read as the JSON array the database's json_agg writes: one object
// per row, the columns in order, texts escaped as PostgreSQL escapes them. Thousands of rows
// are written here in a fraction of the database's time.
QByteArray rowsAsJson(const PgResult& result, const std::vector<PlainColumn>& columns);

}  // namespace devstack
