/*
 * Picks the text for each mapped browser field and later reduces the per-field results to status
 * strings. On the way out, each mapping passes the same filter, and a key without usable text is
 * left out of the result instead of being sent empty. On the way back, one substring test decides
 * success for the status, the failure list and the count, so the three agree.
 */
#include "app/consultation/send/browser_send_values.h"

#include "app/platform/base/log.h"

#include <QHashFunctions>

#include <algorithm>

namespace tirva {

namespace {

// The text of a stored JSON value; a list gives its entries joined by ", ".
QString jsonText(const Json& value) {
  // Null and an empty list both give an empty text, which the selection treats as no value. Nested
  // lists are flattened by the recursion: ["a", ["b", "c"]] gives "a, b, c", and the number 5
  // gives "5".
  if (value.is_null()) return {};
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (!value.is_array()) return QString::fromStdString(value.dump());
  QStringList entries;
  for (const Json& entry : value) entries.append(jsonText(entry));
  return entries.join(QStringLiteral(", "));
}

// Only "transcript" and the sixteen documentation keys have a form field of their own.
bool readsOwnField(const QString& key) {
  // These two keys are excluded even if the form lookup finds them, so their text can only come
  // from a custom field.
  return findFormText(key) && key != QLatin1String("temporaryTranscript") &&
         key != QLatin1String("errorMessage");
}

QString customFieldText(const PatientFormData& form, const QString& key) {
  if (!form.customFields.is_object()) return {};
  const auto entry = form.customFields.find(key.toStdString());
  return entry == form.customFields.end() ? QString() : jsonText(*entry);
}

bool isOtherInsurancesBilling(const QString& key, PatientType patientType) {
  // A patient type other than these two keeps both billing lists.
  return (key == QLatin1String("privatleistung") && patientType == PatientType::gkv) ||
         (key == QLatin1String("ebmleistung") && patientType == PatientType::privat);
}

}  // namespace

Json BrowserFieldValue::toJson() const {
  return Json{{"selector", selector}, {"value", value}};
}

std::optional<BrowserFieldValue> selectBrowserValue(const QString& categoryKey,
                                                    const QString& selector,
                                                    const PatientFormData& form,
                                                    PatientType patientType,
                                                    std::optional<PatientGender> gender) {
  if (selector.isEmpty() || categoryKey == QLatin1String("patientName") ||
      isOtherInsurancesBilling(categoryKey, patientType))
    return std::nullopt;
  QString text = readsOwnField(categoryKey) ? form.fieldValue(categoryKey) : QString();
  if (text.isEmpty()) text = customFieldText(form, categoryKey);
  if (text.isEmpty()) return std::nullopt;
  const QString prepared = preparePasteText(text, gender);
  // Checked again because preparing can leave nothing of a text that was not empty before.
  if (prepared.isEmpty()) return std::nullopt;
  return BrowserFieldValue{selector, prepared};
}

BrowserFieldValues selectBrowserValues(const BrowserFieldMappings& mappings,
                                       const PatientFormData& form, PatientType patientType,
                                       std::optional<PatientGender> gender) {
  BrowserFieldValues values;
  for (auto mapping = mappings.constBegin(); mapping != mappings.constEnd(); ++mapping) {
    if (std::optional<BrowserFieldValue> value =
            selectBrowserValue(mapping.key(), mapping.value(), form, patientType, gender))
      values.insert(mapping.key(), std::move(*value));
  }
  return values;
}

BrowserFieldValues additionalTabValues(const BrowserFieldValues& values,
                                       const QSet<QString>& additionalTabKeys) {
  BrowserFieldValues additional;
  for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
    if (additionalTabKeys.contains(value.key())) additional.insert(value.key(), value.value());
  }
  return additional;
}

QString browserFieldStatus(const Json& fieldResult) {
  // Must come first: reading a key with a default throws on JSON that is not an object.
  if (!fieldResult.is_object()) return QStringLiteral("ERROR");
  const Json success = fieldResult.value("success", Json());
  const Json setStatus = fieldResult.value("setStatus", Json());
  const QString status = jsonText(setStatus);
  // Only a real boolean true counts, not the string "true". {"success": false, "setStatus":
  // "SUCCESS"} still gives "SUCCESS", {"setStatus": "NOT_FOUND"} gives "NOT_FOUND", and {} gives
  // "ERROR". An empty "setStatus" string is returned as it is and counts as a failure.
  if ((success.is_boolean() && success.get<bool>()) || isBrowserFieldSuccess(status))
    return QStringLiteral("SUCCESS");
  return setStatus.is_null() ? QStringLiteral("ERROR") : status;
}

bool isBrowserFieldSuccess(const QString& status) {
  return status.contains(QLatin1String("SUCCESS"));
}

QStringList browserFieldFailures(const BrowserFieldStatuses& statuses) {
  QStringList failures;
  for (auto status = statuses.constBegin(); status != statuses.constEnd(); ++status) {
    if (!isBrowserFieldSuccess(status.value()))
      failures.append(status.key() + QStringLiteral(": ") + status.value());
  }
  return failures;
}

int browserSuccessCount(const BrowserFieldStatuses& statuses) {
  // Dereferencing a QMap iterator yields the value, so the predicate receives the status and not
  // the key.
  return static_cast<int>(std::count_if(statuses.cbegin(), statuses.cend(), isBrowserFieldSuccess));
}

}  // namespace tirva
