/*
 * Reads required columns from a row and throws an error naming the column when the value is
 * missing or of the wrong kind. The shared `wrongColumn` builds that error, and its text leaves
 * the value out.
 */
#include "app/backup/row_fields.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"

namespace tirva::row_fields {

namespace {

// Being `[[noreturn]]`, it lets `requiredId` end in this call without a return value.
[[noreturn]] void wrongColumn(const char* column, const char* expected) {
  throw ConfigFormatError(
      QStringLiteral("\"%1\" must be %2").arg(QLatin1String(column), QLatin1String(expected)));
}

}  // namespace

QDateTime requiredTime(const Json& row, const char* column) {
  const QDateTime time =
      QDateTime::fromString(config_json::requiredText(row, column), Qt::ISODateWithMs);
  if (!time.isValid()) wrongColumn(column, "a time");
  return time;
}

// The number 17 and the text "17" both give "17"; an empty text is refused like a missing column.
QString requiredId(const Json& row, const char* column) {
  const Json* value = config_json::find(row, column);
  if (value && value->is_number_integer()) return QString::number(value->get<qint64>());
  if (value && value->is_string() && !value->get<QString>().isEmpty()) return value->get<QString>();
  wrongColumn(column, "an id");
}

// Returns a copy, so the object may outlive the row.
Json requiredObject(const Json& row, const char* column) {
  const Json* value = config_json::find(row, column);
  if (!value || !value->is_object()) wrongColumn(column, "an object");
  return *value;
}

}  // namespace tirva::row_fields
