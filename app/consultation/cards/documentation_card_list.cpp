/*
 * Works out what the card area lists: the categories sorted by display order, filtered by
 * insurance, each paired with its form text and, for billing categories, a notices entry.
 * buildDocumentationList asks cardFieldValue for each category's text; a missing optional drops
 * the category, while an empty string still gives an empty card. sweepStartDelay stands apart and
 * only staggers the highlight per key.
 */
#include "app/consultation/cards/documentation_card_list.h"

#include "app/codes/documentation_fields.h"
#include "app/config/config_json_fields.h"
#include "app/consultation/cards/billing_notices.h"
#include "app/recording/form/patient_form_data.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tirva {

namespace {

const QString kEbm = QStringLiteral("ebmleistung");
const QString kPrivate = QStringLiteral("privatleistung");

}  // namespace

std::optional<QString> cardFieldValue(const PatientFormData& form, const QString& categoryKey) {
  if (categoryKey == QLatin1String("transcript")) return std::nullopt;
  for (const auto& [key, text] : textFieldMap(form)) {
    if (key == categoryKey) return text;
  }
  const std::string name = categoryKey.toStdString();
  // Reached only when no standard field matched, so a custom field with a standard field's key
  // never supplies the text.
  if (form.customFields.contains(name)) {
    const Json& value = form.customFields.at(name);
    if (value.is_null()) return std::nullopt;
    return config_json::plainText(value);
  }
  return QString();
}

QList<DocumentationListEntry> buildDocumentationList(CategoryList categories,
                                                     const PatientFormData& form,
                                                     PatientType patientType) {
  // The list came in by value, so the caller's order stays as it was. Orders 2, 1, 2 for A, B, C
  // give B, A, C.
  std::stable_sort(categories.begin(), categories.end(),
                   [](const CategoryConfiguration& a, const CategoryConfiguration& b) {
                     return a.displayOrder < b.displayOrder;
                   });
  QList<DocumentationListEntry> entries;
  for (const CategoryConfiguration& category : categories) {
    const QString& key = category.categoryKey;
    if (key == kEbm && patientType != PatientType::gkv) continue;
    if (key == kPrivate && patientType != PatientType::privat) continue;
    const std::optional<QString> text = cardFieldValue(form, key);
    if (!text) continue;
    entries.append({DocumentationListEntry::Kind::card, key, category.displayName, *text});
    if (key != kEbm && key != kPrivate) continue;
    // The notices go in directly after their card, so a billing category skipped above for its
    // insurance shows none either.
    const QString notices = billingMessagesText(form, key);
    if (!notices.isEmpty())
      entries.append({DocumentationListEntry::Kind::notices, key, QString(), notices});
  }
  return entries;
}

std::chrono::milliseconds sweepStartDelay(const QString& categoryKey) {
  using std::chrono::milliseconds;
  static const std::array<std::pair<const char*, milliseconds>, 6> delays{{
      {"history", milliseconds(0)},
      {"findings", milliseconds(180)},
      {"procedures", milliseconds(240)},
      {"icd", milliseconds(300)},
      {"diagnosis", milliseconds(360)},
      {"recommendation", milliseconds(540)},
  }};
  for (const auto& [key, delay] : delays) {
    if (categoryKey == QLatin1String(key)) return delay;
  }
  // An unlisted key, such as a custom category, starts with the sweep itself, just as "history"
  // does.
  return milliseconds(0);
}

}  // namespace tirva
