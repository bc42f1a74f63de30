/*
 * Finds the billing messages stored in a form for one card and decodes such a text into a list:
 * billingMessagesText gives the raw text, parseBillingMessages its entries.
 */
#include "app/consultation/cards/billing_notices.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_data.h"

namespace tirva {

namespace {

// The text of a custom field that is present and not null.
std::optional<QString> storedText(const PatientFormData& form, const char* key) {
  const Json* value = config_json::find(form.customFields, key);
  if (!value) return std::nullopt;
  return config_json::plainText(*value);
}

}  // namespace

QStringList parseBillingMessages(const QString& text) {
  // Returned before parsing, since an empty text is no valid JSON and would log a warning.
  if (text.isEmpty()) return {};
  QString whyRefused;
  const std::optional<Json> decoded = parseJson(text.toUtf8(), whyRefused);
  if (!decoded) {
    logWarning(QStringLiteral("[BILLING_MESSAGES] Failed to parse: ") + whyRefused);
    return {};
  }
  QStringList messages;
  if (!decoded->is_array()) return messages;
  for (const Json& element : *decoded) messages.append(config_json::plainText(element));
  return messages;
}

QString billingMessagesText(const PatientFormData& form, const QString& billingKey) {
  if (billingKey == QLatin1String("ebmleistung")) {
    // A stored "" counts as present, so an empty "ebm_billing_messages" still hides
    // "billing_messages"; only a missing or null value falls through.
    return storedText(form, "ebm_billing_messages")
        .value_or(storedText(form, "billing_messages").value_or(QString()));
  }
  if (billingKey == QLatin1String("privatleistung"))
    return storedText(form, "privat_billing_messages").value_or(QString());
  return {};
}

}  // namespace tirva
