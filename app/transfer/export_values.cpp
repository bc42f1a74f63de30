/*
 * Holds small, stateless text conversions for codes, descriptions and line breaks on their way
 * into export fields.
 */
#include "app/transfer/export_values.h"

#include "app/recording/form/code_list_text.h"

namespace tirva {

bool isBillingCategory(const QString& categoryKey) {
  return categoryKey == QLatin1String("ebmleistung") ||
         categoryKey == QLatin1String("privatleistung");
}

std::optional<QString> rawCodeListFallback(const QString& text) {
  // The cleaned text serves only the comparison; what is returned is the text as it came in.
  const QString cleaned = cleanModelJson(text);
  if (cleaned == QLatin1String("{}") || cleaned == QLatin1String("[]")) return std::nullopt;
  return text;
}

QString withoutPlus(QString code) {
  return code.remove(u'+');
}

QString cleanDescription(QString description) {
  // Commas go first, so the blanks they leave are merged too: "a, b" ends as "a b".
  return description.replace(u',', u' ').simplified();
}

QStringList presentCodes(const QList<BillingCodeEntry>& entries) {
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) {
    if (const QString code = entry.code.trimmed(); !code.isEmpty()) codes.append(code);
  }
  return codes;
}

QString unifyLineBreaks(QString text) {
  // CR LF has to go first; otherwise the lone-CR step would turn each CR LF into two line breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text.replace(u'\r', u'\n');
}

}  // namespace tirva
