#include "app/backup/config_summary.h"

#include "app/backup/emr_url.h"

#include <QHash>

namespace tirva {

namespace {

QString labelOf(const QString& stored, const QHash<QString, QString>& labels) {
  return labels.value(stored.toLower(), stored);
}

std::optional<QString> textAt(const Json& document, const char* section, const char* key) {
  if (!document.is_object()) return std::nullopt;
  const auto object = document.find(section);
  if (object == document.end() || !object->is_object()) return std::nullopt;
  const auto value = object->find(key);
  if (value == object->end() || !value->is_string()) return std::nullopt;
  return value->get<QString>();
}

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

ConfigSummarySource ConfigSummarySource::fromDocument(const Json& document) {
  return {textAt(document, "fileTransferConfig", "format"),
          textAt(document, "apiIntegrationConfig", "activeProvider"),
          textAt(document, "emrWindow", "processName"), textAt(document, "cdpConfig", "emrUrl")};
}

std::optional<QString> configSummary(const ConfigSummarySource& source) {
  static const QHash<QString, QString> kFormatLabels{
      {QStringLiteral("gdt"), QStringLiteral("GDT")},
      {QStringLiteral("tomedo"), QStringLiteral("tomedo")},
      {QStringLiteral("medisoftware"), QStringLiteral("Medisoftware")},
      {QStringLiteral("pegamed"), QStringLiteral("PegaMed")},
      {QStringLiteral("s3"), QStringLiteral("S3")}};
  static const QHash<QString, QString> kProviderLabels{
      {QStringLiteral("duria"), QStringLiteral("Duria")},
      {QStringLiteral("t2med"), QStringLiteral("T2Med")}};
  if (hasText(source.fileTransferFormat)) return labelOf(*source.fileTransferFormat, kFormatLabels);
  if (hasText(source.apiProvider)) return labelOf(*source.apiProvider, kProviderLabels);
  if (hasText(source.nativeProcess)) return source.nativeProcess;
  if (hasText(source.cdpUrl)) return hostLabel(*source.cdpUrl);
  return std::nullopt;
}

}  // namespace tirva
