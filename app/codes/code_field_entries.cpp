/*
 * Decides whether a field's text is edited as code rows or as free text. The answer has three
 * forms: entries, an empty list for a code field without codes, and no value for free text;
 * callers must keep the last two apart.
 */
#include "app/codes/code_field_entries.h"

#include "app/platform/base/json.h"
#include "app/recording/form/code_list_text.h"

#include <algorithm>

namespace tirva {

namespace {

// One element without a text "code" rejects the whole array, and so does an empty array.
// Descriptions are not checked.
bool isCanonicalCodeList(const QString& text) {
  const std::optional<Json> json = parseJson(text.trimmed().toUtf8());
  if (!json || !json->is_array() || json->empty()) return false;
  return std::all_of(json->begin(), json->end(), [](const Json& element) {
    if (!element.is_object()) return false;
    const auto code = element.find("code");
    return code != element.end() && code->is_string();
  });
}

}  // namespace

const QStringList& codeCategoryKeys() {
  static const QStringList keys{QStringLiteral("icd"), QStringLiteral("ebmleistung"),
                                QStringLiteral("privatleistung")};
  return keys;
}

bool isCodeCategory(const QString& categoryKey) {
  return codeCategoryKeys().contains(categoryKey);
}

std::optional<QList<BillingCodeEntry>> parseCodeFieldEntries(const QString& categoryKey,
                                                             const QString& text) {
  if (!isCodeCategory(categoryKey)) {
    if (!isCanonicalCodeList(text)) return std::nullopt;
    return parseCodeEntries(text);
  }
  QList<BillingCodeEntry> entries = parseCodeEntries(text);
  if (!entries.isEmpty()) return entries;
  // An empty parse result can mean no codes or unreadable text. For "icd", "[]" gives an empty
  // list and stays in code mode, while a sentence that yields no entries gives no value.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed == QLatin1String("{}") || trimmed == QLatin1String("[]"))
    return QList<BillingCodeEntry>{};
  return std::nullopt;
}

}  // namespace tirva
