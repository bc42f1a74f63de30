/*
 * Produces the complete text of one GDT record for one patient. The settings are read and checked
 * first; then come the header fields, then the fields of each mapped category in the order of the
 * mappings, and last the record is formatted into lines. A failure leaves as an exception before
 * any text is returned, so a caller never gets part of a record. After the input check, the
 * encoding matters only for how the bytes of a line are counted.
 */
#include "app/transfer/gdt_export_strategy.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_input_checks.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/export_values.h"
#include "app/transfer/gdt_category_fields.h"
#include "app/transfer/gdt_export_settings.h"
#include "app/transfer/gdt_field.h"
#include "app/transfer/gdt_record_header.h"

namespace tirva {

namespace {

const QString kDeviceField = QStringLiteral("8402");

// Both ids have defaults in the settings, so an empty one means that an empty text was stored. The
// checks run in this order, and the first failure is the one reported.
void requireInputs(const QString& encoding, const GdtExportSettings& settings,
                   const QString& patientId) {
  requireExportInputs(encoding, patientId, QStringLiteral("GDT"));
  if (settings.senderGdtId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Sender GDT ID is required for GDT export"));
  }
  if (settings.receiverGdtId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Receiver GDT ID is required for GDT export"));
  }
}

QList<GDTField> headerFields(const GdtExportSettings& settings, const QString& patientId,
                             const QDate& today) {
  // The values are given by position, with the receiver before the sender. Both ids have the same
  // type, so the compiler would not notice if they were swapped.
  QList<GDTField> fields = GdtRecordHeader{QStringLiteral("6310"),
                                           settings.receiverGdtId,
                                           settings.senderGdtId,
                                           settings.deviceKennfeld,
                                           patientId,
                                           settings.lastName,
                                           settings.firstName,
                                           settings.dateOfBirth}
                               .fields();
  if (settings.includeBefunddatum) {
    // Day, month and year without separators: 5 March 2024 gives "05032024".
    fields.append({QStringLiteral("6200"), today.toString(QStringLiteral("ddMMyyyy"))});
  }
  return fields;
}

// The category key, not the field number, selects the conversion. A key that is neither "icd" nor
// a billing category is treated as free text.
QList<GDTField> categoryFields(const GdtCategoryMapping& mapping, const QString& text,
                               const GdtExportSettings& settings) {
  if (mapping.categoryKey == QLatin1String("icd")) {
    return icdCategoryFields(text, mapping.field, settings);
  }
  if (isBillingCategory(mapping.categoryKey)) {
    return billingCategoryFields(text, mapping.field, settings);
  }
  return textCategoryFields(text, mapping.field, settings);
}

GDTRecord gdtRecord(const QString& encoding, const Json& settingsJson, const PatientFormData& form,
                    const QString& patientId, const QDate& today) {
  // Read before the checks, because the sender and receiver ids come from the settings and a
  // wrongly typed value should fail first.
  const GdtExportSettings settings = GdtExportSettings::read(settingsJson);
  requireInputs(encoding, settings, patientId);
  GDTRecord record{headerFields(settings, patientId, today)};
  for (const GdtCategoryMapping& mapping : settings.mappings) {
    const QString text = form.fieldValue(mapping.categoryKey);
    if (text.isEmpty()) continue;
    // A category mapped to the reserved field is left out with a log entry and does not fail the
    // export. Without deviceKennfeld, a category may use 8402 itself. Since categories without
    // text were skipped above, they log nothing here.
    if (mapping.field == kDeviceField && !settings.deviceKennfeld.isEmpty()) {
      logInfo(QStringLiteral("GDTExportStrategy: skipping ") + mapping.categoryKey +
              QStringLiteral(" mapping to 8402 - the field is reserved by deviceKennfeld (\"") +
              settings.deviceKennfeld + QStringLiteral("\")"));
      continue;
    }
    // One category can give several fields or none at all, as with an empty JSON list, so a whole
    // list is appended.
    record.fields.append(categoryFields(mapping, text, settings));
  }
  return record;
}

}  // namespace

QString GDTExportStrategy::exportContent(const QString& encoding, const Json& settings,
                                         const PatientFormData& form,
                                         const QString& patientId) const {
  // The date is taken once per export. The flag tells the formatter to count UTF-8 bytes; for the
  // other encodings it counts one byte per UTF-16 unit.
  return formatGdtRecord(gdtRecord(encoding, settings, form, patientId, clock_.now().date()),
                         encoding == kUtf8Encoding);
}

}  // namespace tirva
