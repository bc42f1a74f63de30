/*
 * Turns an export result into text for display, preferring a translated message to the raw error
 * and the error to the path.
 */
#include "app/transfer/export_result.h"

#include <QHash>

namespace tirva {

// Two entries give "{a: 1, b: 2}", an empty list gives "{}".
QString ExportResult::paramsText(const QList<QPair<QString, QString>>& params) {
  QStringList entries;
  for (const auto& [name, value] : params) entries.append(name + QStringLiteral(": ") + value);
  return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

std::optional<QString> describeExportResult(const ExportResult& result, const AppStrings& strings) {
  if (result.messageKey && !result.messageKey->isEmpty()) {
    QMap<QString, QString> parameters;
    // When a name occurs twice, the later value wins.
    for (const auto& [name, value] : result.messageParams) parameters.insert(name, value);
    return fillParameters(strings.tr(*result.messageKey), parameters);
  }
  if (result.error && !result.error->isEmpty()) return result.error;
  if (result.path && !result.path->isEmpty()) return result.path;
  return std::nullopt;
}

}  // namespace tirva
