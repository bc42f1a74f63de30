/*
 * Supplies what sets the three BDT-style formats apart: a table of defaults for each, and the way
 * diagnoses and billing codes become fields. The base class drives the export and calls the hooks
 * here with entries already parsed and a field already known to be writable. Diagnoses are either
 * split over several fields or packed into one text per entry.
 */
#include "app/transfer/bdt_format_strategies.h"

#include "app/codes/icd_components.h"
#include "app/transfer/export_values.h"
#include "app/transfer/gdt_category_fields.h"

namespace tirva {

namespace {

// Constant-initialised: the format tables may be built while other units are initialised.
constexpr QLatin1String kIcdSicherheit("icdSicherheit");
constexpr QLatin1String kIcdSeite("icdSeite");
constexpr QLatin1String kIcdBeschreibung("icdBeschreibung");

// The default fields every BDT-style format shares, with its ICD key and any of its own.
QList<std::pair<QString, QString>> defaultFields(
    const QString& icdKey, QList<std::pair<QString, QString>> icdDetails = {}) {
  // The list's order does not reach the record, since the settings store the mappings in a hash.
  // Both billing categories default to "5001", so their codes share a field id unless the settings
  // say otherwise.
  QList<std::pair<QString, QString>> fields{
      {QStringLiteral("history"), QStringLiteral("3662")},
      {QStringLiteral("findings"), QStringLiteral("6220")},
      {QStringLiteral("recommendation"), QStringLiteral("6260")},
      {icdKey, QStringLiteral("6001")}};
  fields.append(icdDetails);
  fields.append({{QStringLiteral("ebmleistung"), QStringLiteral("5001")},
                 {QStringLiteral("privatleistung"), QStringLiteral("5001")}});
  return fields;
}

const BdtFormatDefaults& dbiDefaults() {
  // The base class keeps only a reference to this table, so it must outlive the strategy; a
  // static, built on the first call, does.
  static const BdtFormatDefaults defaults{
      QStringLiteral("DBI"), QStringLiteral("DBI_EMR"), QStringLiteral("icdCode"),
      defaultFields(QStringLiteral("icdCode"), {{kIcdSicherheit, QStringLiteral("6003")},
                                                {kIcdSeite, QStringLiteral("6004")},
                                                {kIcdBeschreibung, QStringLiteral("6006")}})};
  return defaults;
}

// The Interarzt settings also carry "diagnosetexte" (field 6000); the descriptions travel
// inside the ICD lines, so that entry writes nothing.
const BdtFormatDefaults& interarztDefaults() {
  static const BdtFormatDefaults defaults{QStringLiteral("Interarzt"), QStringLiteral("PRAX_EDV"),
                                          QStringLiteral("icd"),
                                          defaultFields(QStringLiteral("icd"))};
  return defaults;
}

// Uses the same ICD key as DBI but has no detail entries, because the certainty is written inside
// the diagnosis text.
const BdtFormatDefaults& s3Defaults() {
  static const BdtFormatDefaults defaults{QStringLiteral("S3"), QStringLiteral("S3_EMR"),
                                          QStringLiteral("icdCode"),
                                          defaultFields(QStringLiteral("icdCode"))};
  return defaults;
}

// The field of a detail mapping, or none when it does not write.
QString fieldIfWritten(const BdtExportSettings& settings, const QString& key) {
  const BdtFieldMapping mapping = settings.mapping(key);
  return mapping.writes() ? mapping.field : QString();
}

}  // namespace

DbiExportStrategy::DbiExportStrategy() : BdtExportStrategy(dbiDefaults()) {}

QList<GDTField> DbiExportStrategy::icdFields(const QList<BillingCodeEntry>& entries,
                                             const QString& field,
                                             const BdtExportSettings& settings) const {
  // The caller has already checked the base code's mapping, but not those of the details. Each is
  // looked up here, and one that does not write is passed as an empty field id.
  return icdComponentFields(
      entries, {field, fieldIfWritten(settings, kIcdSicherheit),
                fieldIfWritten(settings, kIcdSeite), fieldIfWritten(settings, kIcdBeschreibung)});
}

InterarztExportStrategy::InterarztExportStrategy() : BdtExportStrategy(interarztDefaults()) {}

QList<GDTField> InterarztExportStrategy::icdFields(const QList<BillingCodeEntry>& entries,
                                                   const QString& field,
                                                   const BdtExportSettings&) const {
  QList<GDTField> fields;
  for (const BillingCodeEntry& entry : entries) {
    const QString code = withoutPlus(entry.code);
    // Entries without a code are skipped even if they have a description. If none is left, the
    // section stays empty, as the caller's raw fallback applies only when nothing was parsed.
    if (code.isEmpty()) continue;
    const QString description = cleanDescription(entry.description);
    const QString bracketed = u'(' + code + u')';
    // A cleaned description "Hypertonie" with code "I10" gives "Hypertonie (I10)"; without a
    // description it is just "(I10)", with no leading blank.
    fields.append({field, description.isEmpty() ? bracketed : description + u' ' + bracketed});
  }
  return fields;
}

QList<GDTField> InterarztExportStrategy::billingFields(const QList<BillingCodeEntry>& entries,
                                                       const QString& field) const {
  const QStringList codes = presentCodes(entries);
  // Entries may exist without a usable code; joining none would write a field with empty text. The
  // codes "03000" and "03220" give the single field "03000-03220".
  if (codes.isEmpty()) return {};
  return {{field, codes.join(u'-')}};
}

S3ExportStrategy::S3ExportStrategy() : BdtExportStrategy(s3Defaults()) {}

QList<GDTField> S3ExportStrategy::icdFields(const QList<BillingCodeEntry>& entries,
                                            const QString& field, const BdtExportSettings&) const {
  QList<GDTField> fields;
  for (const BillingCodeEntry& entry : entries) {
    const IcdComponents components = IcdComponents::fromEntryText(entry.code);
    if (components.baseCode.isEmpty()) continue;
    // The description goes in as the entry holds it. "Hypertonie" with base code "I10" and no
    // certainty gives "Hypertonie{I10/G}"; with certainty "V" it ends in "{I10/V}".
    fields.append({field, entry.description + u'{' + components.baseCode + u'/' +
                              components.sicherheit.value_or(QStringLiteral("G")) + u'}'});
  }
  return fields;
}

}  // namespace tirva
