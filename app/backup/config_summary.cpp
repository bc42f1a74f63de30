/*
 * Picks one short text out of a configuration document, to stand for it in a list. `fromDocument`
 * reads optional texts from nested JSON sections, and `configSummary` goes through them in a fixed
 * order and stops at the first that is not empty. Because `configSummary` takes the texts and not
 * the document, a caller that already holds them as columns, such as
 * `DeviceConfigBackup::fromRow`, can use it without loading a document.
 */
#include "app/backup/config_summary.h"

#include "app/backup/emr_url.h"

#include <QHash>

namespace tirva {

namespace {

// The lookup ignores case, the fallback does not change it: "GDT" and "gdt" both give "GDT", while
// an unlisted "FooBar" stays "FooBar".
QString labelOf(const QString& stored, const QHash<QString, QString>& labels) {
  return labels.value(stored.toLower(), stored);
}

// The pointer leads into `object`, so it must not outlive the document. Null stands for a missing
// key as well as for a value that is no object, which lets callers chain lookups.
const Json* memberAt(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto value = object.find(key);
  return value == object.end() ? nullptr : &*value;
}

std::optional<QString> textAt(const Json& document, const char* section, const char* key) {
  const Json* object = memberAt(document, section);
  const Json* value = object ? memberAt(*object, key) : nullptr;
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<QString>();
}

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

ConfigSummarySource ConfigSummarySource::fromDocument(const Json& document) {
  const Json* api = memberAt(document, "apiIntegrationConfig");
  // The values are matched to the struct's fields by position and share one type, so a swapped
  // pair would still compile.
  return {textAt(document, "fileTransferConfig", "format"),
          textAt(document, "apiIntegrationConfig", "activeProvider"),
          textAt(document, "emrWindow", "processName"), textAt(document, "cdpConfig", "emrUrl"),
          api ? textAt(*api, "duria", "baseUrl") : std::nullopt};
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
  if (hasText(source.apiProvider)) {
    const QString provider = labelOf(*source.apiProvider, kProviderLabels);
    // Where the casefiles would go, so the address is seen before anything is applied.
    if (source.apiProvider->toLower() == QLatin1String("duria") && hasText(source.duriaBaseUrl))
      return provider + QStringLiteral(", ") + source.duriaBaseUrl->trimmed();
    return provider;
  }
  if (hasText(source.nativeProcess)) return source.nativeProcess;
  if (hasText(source.cdpUrl)) return hostLabel(*source.cdpUrl);
  return std::nullopt;
}

}  // namespace tirva
