#include "app/transfer/gdt_export_strategy.h"

#include "app/config/file_transfer_configuration.h"
#include "app/platform/clock.h"
#include "app/platform/log.h"
#include "app/recording/patient_form_data.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_category_fields.h"
#include "app/transfer/gdt_date_of_birth.h"
#include "app/transfer/gdt_export_settings.h"
#include "app/transfer/gdt_field.h"

namespace tirva {

namespace {

const QString kDeviceField = QStringLiteral("8402");

void requireInputs(const QString& encoding, const GdtExportSettings& settings,
                   const QString& patientId) {
  if (!FileTransferConfiguration::encodings().contains(encoding)) {
    throw ExportArgumentError(
        QStringLiteral("Encoding must be utf-8, iso-8859-1, or ibm850, got: ") + encoding);
  }
  if (patientId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Patient ID is required for GDT export"));
  }
  if (settings.senderGdtId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Sender GDT ID is required for GDT export"));
  }
  if (settings.receiverGdtId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Receiver GDT ID is required for GDT export"));
  }
}

void appendIfSet(QList<GDTField>& fields, const char* field, const QString& value) {
  if (!value.isEmpty()) fields.append({QLatin1String(field), value});
}

QList<GDTField> headerFields(const GdtExportSettings& settings, const QString& patientId,
                             const QDate& today) {
  QList<GDTField> fields{{QStringLiteral("8000"), QStringLiteral("6310")},
                         {QStringLiteral("8315"), settings.receiverGdtId},
                         {QStringLiteral("8316"), settings.senderGdtId}};
  appendIfSet(fields, "8402", settings.deviceKennfeld);
  fields.append({QStringLiteral("3000"), patientId});
  appendIfSet(fields, "3101", settings.lastName);
  appendIfSet(fields, "3102", settings.firstName);
  appendIfSet(fields, "3103", gdtDateOfBirth(settings.dateOfBirth));
  if (settings.includeBefunddatum) {
    fields.append({QStringLiteral("6200"), today.toString(QStringLiteral("ddMMyyyy"))});
  }
  return fields;
}

QList<GDTField> categoryFields(const GdtCategoryMapping& mapping, const QString& text,
                               const GdtExportSettings& settings) {
  if (mapping.categoryKey == QLatin1String("icd")) {
    return icdCategoryFields(text, mapping.field, settings);
  }
  if (mapping.categoryKey == QLatin1String("ebmleistung") ||
      mapping.categoryKey == QLatin1String("privatleistung")) {
    return billingCategoryFields(text, mapping.field, settings);
  }
  return textCategoryFields(text, mapping.field, settings);
}

GDTRecord gdtRecord(const QString& encoding, const Json& settingsJson, const PatientFormData& form,
                    const QString& patientId, const QDate& today) {
  const GdtExportSettings settings = GdtExportSettings::read(settingsJson);
  requireInputs(encoding, settings, patientId);
  GDTRecord record{headerFields(settings, patientId, today)};
  for (const GdtCategoryMapping& mapping : settings.mappings) {
    const QString text = form.fieldValue(mapping.categoryKey);
    if (text.isEmpty()) continue;
    if (mapping.field == kDeviceField && !settings.deviceKennfeld.isEmpty()) {
      logInfo(QStringLiteral("GDTExportStrategy: skipping ") + mapping.categoryKey +
              QStringLiteral(" mapping to 8402 - the field is reserved by deviceKennfeld (\"") +
              settings.deviceKennfeld + QStringLiteral("\")"));
      continue;
    }
    record.fields.append(categoryFields(mapping, text, settings));
  }
  return record;
}

}  // namespace

QString GDTExportStrategy::exportContent(const QString& encoding, const Json& settings,
                                         const PatientFormData& form,
                                         const QString& patientId) const {
  return formatGdtRecord(gdtRecord(encoding, settings, form, patientId, clock_.now().date()),
                         encoding == kUtf8Encoding);
}

}  // namespace tirva
