#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// Reading the rows of the configuration tables. A row that lacks a required column or holds a
// value of the wrong type throws ConfigFormatError naming the column (never its value).
namespace tirva::row_fields {

// A time as the database writes it (ISO 8601, with or without zone and fractions).
QDateTime requiredTime(const Json& row, const char* column);
// A text, or an id written as a number.
QString requiredId(const Json& row, const char* column);
Json requiredObject(const Json& row, const char* column);

// Converts every row; a row that cannot be read is skipped with "<logPrefix>: <error>", so one
// bad row never hides the others.
template <typename Record>
std::vector<Record> convertRows(const Json& rows, const std::function<Record(const Json&)>& convert,
                                const QString& logPrefix) {
  std::vector<Record> records;
  for (const Json& row : rows) {
    try {
      records.push_back(convert(row));
    } catch (...) {
      logWarning(logPrefix + QStringLiteral(": ") + describeError(std::current_exception()));
    }
  }
  return records;
}

}  // namespace tirva::row_fields
