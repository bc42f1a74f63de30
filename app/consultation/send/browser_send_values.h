#pragma once

#include "app/automation/paste_text.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_data.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The screen's part of the browser-record send: which form value goes into which browser field,
// and how the per-field results of the filling are counted.
namespace tirva {

// Category key -> CSS selector of the browser field (empty: no selector).
using BrowserFieldMappings = QMap<QString, QString>;

// What the browser send fills into one field.
struct BrowserFieldValue {
  QString selector;
  QString value;  // paste-ready documentation text

  // {"selector": ..., "value": ...}
  Json toJson() const;
  auto fields() const {
    return std::tuple(field(u"selector", selector), field(u"value", value, redacted));
  }
  friend size_t qHash(const BrowserFieldValue& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // The value's length only: it is documentation.
  QString toString() const { return recordText(u"BrowserFieldValue", *this); }
  bool operator==(const BrowserFieldValue&) const = default;
};

// Category key -> what its browser field gets.
using BrowserFieldValues = QMap<QString, BrowserFieldValue>;

// Category key -> "SUCCESS" or the field's failure status.
using BrowserFieldStatuses = QMap<QString, QString>;

// The value for the mapping (`categoryKey`, `selector`), from the form to send after the
// insurance filter; none when the field is skipped: no selector, the key "patientName", the
// billing list of the other insurance, or no text. "transcript" and the sixteen documentation
// keys read their form field, falling back to the custom field of the key, which is the only
// source of every other key; a list value is joined with ", ". The text is prepared for pasting
// with the patient's gender and skipped when nothing is left.
std::optional<BrowserFieldValue> selectBrowserValue(const QString& categoryKey,
                                                    const QString& selector,
                                                    const PatientFormData& form,
                                                    PatientType patientType,
                                                    std::optional<PatientGender> gender);
// Every mapping through selectBrowserValue.
BrowserFieldValues selectBrowserValues(const BrowserFieldMappings& mappings,
                                       const PatientFormData& form, PatientType patientType,
                                       std::optional<PatientGender> gender);

// The values whose key the browser preset fills on additional tabs (copies; `values` keeps
// them too).
BrowserFieldValues additionalTabValues(const BrowserFieldValues& values,
                                       const QSet<QString>& additionalTabKeys);

// The status of one field result of the filling: "SUCCESS" when its "success" is true or its
// "setStatus" contains "SUCCESS"; else the "setStatus" text, or "ERROR" without one.
QString browserFieldStatus(const Json& fieldResult);
// A status that contains "SUCCESS".
bool isBrowserFieldSuccess(const QString& status);
// "key: status" for every status that is not a success, in key order.
QStringList browserFieldFailures(const BrowserFieldStatuses& statuses);
// The number of fields sent.
int browserSuccessCount(const BrowserFieldStatuses& statuses);

}  // namespace tirva
