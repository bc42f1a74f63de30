#include "app/transfer/export_result.h"

#include "app/core/value_text.h"

#include <QHash>

namespace tirva {

namespace {

QString paramsText(const QList<QPair<QString, QString>>& params) {
  QStringList entries;
  for (const auto& [name, value] : params) entries.append(name + QStringLiteral(": ") + value);
  return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

}  // namespace

QString ExportResult::toString() const {
  return ValueText(QStringLiteral("ExportResult"))
      .field(u"success", success)
      .field(u"path", path)
      .field(u"error", error)
      .field(u"messageKey", messageKey)
      .field(u"messageParams", paramsText(messageParams))
      .str();
}

std::optional<QString> describeExportResult(const ExportResult& result, const AppStrings& strings) {
  if (result.messageKey && !result.messageKey->isEmpty()) {
    QMap<QString, QString> parameters;
    for (const auto& [name, value] : result.messageParams) parameters.insert(name, value);
    return fillParameters(strings.tr(*result.messageKey), parameters);
  }
  if (result.error && !result.error->isEmpty()) return result.error;
  if (result.path && !result.path->isEmpty()) return result.path;
  return std::nullopt;
}

size_t qHash(const ExportResult& result, size_t seed) {
  seed = qHashMulti(seed, result.success, result.path.value_or(QString()),
                    result.error.value_or(QString()), result.messageKey.value_or(QString()));
  for (const auto& [name, value] : result.messageParams) seed = qHashMulti(seed, name, value);
  return seed;
}

}  // namespace tirva
