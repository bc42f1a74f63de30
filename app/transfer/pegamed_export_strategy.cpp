/*
 * Writes a patient's documentation as GDT lines: the patient number first, then section after
 * section. exportContent collects all fields in one record, taking each category's content lines
 * from contentFields, and formatGdtRecord turns the record into text at the end. Diagnoses and
 * billing codes give one content line per code; the multi-line mode affects only the other
 * categories.
 */
#include "app/transfer/pegamed_export_strategy.h"

#include "app/config/config_json_fields.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/category_targets.h"
#include "app/transfer/export_input_checks.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/export_values.h"
#include "app/transfer/gdt_category_fields.h"
#include "app/transfer/gdt_field.h"

#include <utility>

namespace tirva {

namespace {

const QString kSectionField = QStringLiteral("6330");
const QString kContentField = QStringLiteral("6331");

// Category key to its default section, in the order the categories are written.
const std::pair<const char*, const char*> kDefaultSections[] = {
    {"history", "AN"}, {"findings", "BF"},    {"recommendation", "TH"},
    {"icd", "LD"},     {"ebmleistung", "BZ"}, {"privatleistung", "BZ"}};

// The content lines of a code list: `codeOf` of each entry, when not empty; without entries
// the raw text, unless it is an empty list or object.
template <typename CodeOf>
QList<GDTField> codeListFields(const QString& text, CodeOf codeOf) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  QList<GDTField> fields;
  // The raw text stands in only when nothing could be parsed. Entries that all lack a code give no
  // content line at all.
  if (entries.isEmpty()) {
    if (const std::optional<QString> raw = rawCodeListFallback(text)) {
      fields.append({kContentField, *raw});
    }
  }
  for (const BillingCodeEntry& entry : entries) {
    if (const QString code = codeOf(entry); !code.isEmpty()) fields.append({kContentField, code});
  }
  return fields;
}

QList<GDTField> contentFields(const QString& categoryKey, const QString& text,
                              PegamedMultilineMode mode) {
  // Diagnosis codes pass through withoutPlus, while billing codes are written as they were
  // entered.
  if (categoryKey == QLatin1String("icd")) {
    return codeListFields(text,
                          [](const BillingCodeEntry& entry) { return withoutPlus(entry.code); });
  }
  if (isBillingCategory(categoryKey)) {
    return codeListFields(text, [](const BillingCodeEntry& entry) { return entry.code; });
  }
  // The line breaks are unified first, so that textLineFields has to deal with "\n" alone.
  return textLineFields(unifyLineBreaks(text), kContentField,
                        mode == PegamedMultilineMode::joinWithDoubleSpace);
}

}  // namespace

QString PegamedExportStrategy::exportContent(const QString& encoding, const Json& settings,
                                             const PatientFormData& form,
                                             const QString& patientId) const {
  requireExportInputs(encoding, patientId, QStringLiteral("PegaMed"));
  const QList<CategoryTarget> sections =
      readCategoryTargets(settings, "spartenMappings", kDefaultSections);
  // A stored mode that the table does not know falls back to separateLines.
  const PegamedMultilineMode mode =
      kPegamedMultilineModes.fromStored(config_json::text(settings, "multilineMode", {}))
          .value_or(PegamedMultilineMode::separateLines);
  GDTRecord record{{{QStringLiteral("3000"), patientId}}};
  // Categories with the same section are not merged: by default both billing categories go to
  // "BZ", which gives two 6330 lines with "BZ", each followed by its own codes.
  for (const CategoryTarget& category : sections) {
    const QString text = form.fieldValue(category.categoryKey);
    // A category mapped to an empty section is left out whole, since its content lines would
    // otherwise appear to belong to the section before it.
    if (text.isEmpty() || category.target.isEmpty()) continue;
    // The section line stands even when no content line follows.
    record.fields.append({kSectionField, category.target});
    record.fields.append(contentFields(category.categoryKey, text, mode));
  }
  // The formatter is told whether the text is meant for UTF-8, where a character such as "ü" takes
  // two bytes instead of one.
  return formatGdtRecord(record, encoding == kUtf8Encoding);
}

}  // namespace tirva
