/*
 * Builds a record in a fixed sequence and then formats it as text: input checks, settings, header,
 * text categories, diagnoses, billing codes. Each category passes through one lookup that joins
 * its mapping with its form text. The concrete formats supply only the defaults and the hooks that
 * turn parsed entries into fields, so they cannot change the order of the sections.
 */
#include "app/transfer/bdt_export_strategy.h"

#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_input_checks.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/export_values.h"
#include "app/transfer/gdt_category_fields.h"
#include "app/transfer/gdt_record_header.h"

namespace tirva {

namespace {

const QString kTirvaIdentifier = QStringLiteral("TIRVA");
const QLatin1String kTextCategories[] = {QLatin1String("history"), QLatin1String("findings"),
                                         QLatin1String("recommendation")};
const QLatin1String kBillingCategories[] = {QLatin1String("ebmleistung"),
                                            QLatin1String("privatleistung")};

// A category to write: its form text and the field it goes to.
struct MappedCategory {
  QString text;
  QString field;
};

}  // namespace

QString BdtExportStrategy::exportContent(const QString& encoding, const Json& settings,
                                         const PatientFormData& form,
                                         const QString& patientId) const {
  return formatGdtRecord(record(encoding, settings, form, patientId), encoding == kUtf8Encoding);
}

QList<GDTField> BdtExportStrategy::billingFields(const QList<BillingCodeEntry>& entries,
                                                 const QString& field) const {
  QList<GDTField> fields;
  // Codes share the field id: "03000" and "03220" under "5001" become two fields, both with id
  // "5001".
  for (const QString& code : presentCodes(entries)) fields.append({field, code});
  return fields;
}

GDTRecord BdtExportStrategy::record(const QString& encoding, const Json& settingsJson,
                                    const PatientFormData& form, const QString& patientId) const {
  requireExportInputs(encoding, patientId, format_.formatName);
  const BdtExportSettings settings = BdtExportSettings::read(settingsJson, format_);
  GDTRecord record{GdtRecordHeader{settings.satzart, settings.receiverGdtId, settings.senderGdtId,
                                   settings.includeTirvaIdentifier ? kTirvaIdentifier : QString(),
                                   patientId, settings.lastName, settings.firstName,
                                   settings.dateOfBirth}
                       .fields()};
  // A category is written when its mapping writes and its form text is not empty.
  const auto mapped = [&](const QString& key) -> std::optional<MappedCategory> {
    // A key outside the format's table yields a disabled mapping, so that category is skipped.
    const BdtFieldMapping mapping = settings.mapping(key);
    // The form holds diagnoses under "icd" whatever the format calls them. With the ICD key
    // "icdCode", the mapping is read under "icdCode" and the text under "icd".
    const QString text = form.fieldValue(key == format_.icdKey ? QStringLiteral("icd") : key);
    if (!mapping.writes() || text.isEmpty()) return std::nullopt;
    return MappedCategory{text, mapping.field};
  };
  // The array sets the order of the text sections; the order of keys in the settings has no
  // effect.
  for (const QString key : kTextCategories) {
    if (const auto category = mapped(key)) {
      record.fields.append(
          textLineFields(category->text, category->field, settings.joinWithDoubleSpace));
    }
  }
  if (const auto icd = mapped(format_.icdKey)) {
    const QList<BillingCodeEntry> entries = parseCodeEntries(icd->text);
    // icdFields relies on getting at least one entry. Text that parses to none may still go out as
    // a single raw field, if the fallback yields one.
    if (!entries.isEmpty()) {
      record.fields.append(icdFields(entries, icd->field, settings));
    } else if (const std::optional<QString> raw = rawCodeListFallback(icd->text)) {
      record.fields.append({icd->field, *raw});
    }
  }
  for (const QString key : kBillingCategories) {
    if (const auto billing = mapped(key)) {
      const QList<BillingCodeEntry> entries = parseCodeEntries(billing->text);
      // Unlike diagnoses, billing text without parsed entries has no raw fallback and writes
      // nothing.
      if (!entries.isEmpty()) record.fields.append(billingFields(entries, billing->field));
    }
  }
  return record;
}

}  // namespace tirva
