/*
 * Writes a patient's documentation as XML text, one command element per entry. exportContent reads
 * the category mappings and the multi-line mode from the settings, then asks entriesOf for the
 * entries of each mapped category that has text and wraps them with commandBlock. entriesOf
 * chooses by category key between diagnoses, billing codes and plain text. The functions that
 * build entries also escape them, so commandBlock inserts what it gets unchanged and must be given
 * escaped text.
 */
#include "app/transfer/medisoftware_export_strategy.h"

#include "app/automation/paste_text.h"
#include "app/config/config_json_fields.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/category_targets.h"
#include "app/transfer/export_input_checks.h"
#include "app/transfer/export_values.h"
#include "app/transfer/xml_text.h"

#include <QList>
#include <QStringList>

#include <utility>

namespace tirva {

namespace {

// Category key to its default command, in the order the categories are written.
const std::pair<const char*, const char*> kDefaultCommands[] = {
    {"icd", "icd_codes"},
    {"history", "anamnese"},
    {"findings", "befund"},
    {"recommendation", "therapie"},
    {"ebmleistung", "kassenleistung"},
    {"privatleistung", "privatleistung"}};

// A stored mode that the table does not know falls back to doubleSpace.
MedisoftwareMultilineMode readMode(const Json& settings) {
  return kMedisoftwareMultilineModes.fromStored(config_json::text(settings, "multilineMode", {}))
      .value_or(MedisoftwareMultilineMode::doubleSpace);
}

// Tab, LF, CR and the printable characters of ISO-8859-1.
bool isKeptCharacter(QChar character) {
  const char16_t unit = character.unicode();
  return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0x7E) ||
         (unit >= 0x80 && unit <= 0xFF);
}

// A piece of a text category as entry text: typography folded, other characters dropped,
// escaped.
QString preparedText(const QString& text) {
  // Folding comes before the filter, so a character that folds into a kept one survives. Escaping
  // comes last, so the filter judges the text's own characters. A character above U+FFFF loses
  // both of its UTF-16 units, since each lies above 0xFF, and no half of it stays behind.
  QString kept;
  for (const QChar character : foldTypography(text)) {
    if (isKeptCharacter(character)) kept += character;
  }
  return escapeXmlText(kept);
}

// "A", an empty line and "B" become the two entries "A" and "B" with separateCalls; the other
// modes give one entry, with doubleSpace "A" and "B" four spaces apart, since each of the two line
// breaks turns into two spaces.
QStringList textEntries(const QString& text, MedisoftwareMultilineMode mode) {
  const QString unified = unifyLineBreaks(text);
  switch (mode) {
    case MedisoftwareMultilineMode::separateCalls: {
      QStringList entries;
      for (const QString& line : unified.split(u'\n')) {
        // Trimming only serves the test for a blank line; the entry keeps the line's own leading
        // and trailing spaces.
        if (!line.trimmed().isEmpty()) entries.append(preparedText(line));
      }
      return entries;
    }
    case MedisoftwareMultilineMode::xmlEntity:
      // The entity is put in after the escaping; earlier, its "&" would be escaped too and the
      // reader would see the characters "&#10;" instead of a line break.
      return {preparedText(unified).replace(u'\n', QLatin1String("&#10;"))};
    case MedisoftwareMultilineMode::preserveNewlines:
      return {preparedText(unified)};
    case MedisoftwareMultilineMode::doubleSpace:
      break;
  }
  return {preparedText(QString(unified).replace(u'\n', QLatin1String("  ")))};
}

// Without entries a code list gives its raw text, unless that is an empty list or object.
QStringList rawEntries(const QString& text) {
  if (const std::optional<QString> raw = rawCodeListFallback(text)) return {escapeXmlLine(*raw)};
  return {};
}

QStringList icdEntries(const QString& text) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  // Text that yields no code entries is not lost but written raw as a single entry.
  if (entries.isEmpty()) return rawEntries(text);
  QStringList texts;
  for (const BillingCodeEntry& entry : entries) {
    // Description, apostrophe, code: "Hypertonie" with the code I10 gives Hypertonie'I10. Because
    // of the apostrophe such an entry is never empty, so exportContent does not skip it even when
    // both parts are.
    texts.append(escapeXmlLine(entry.description) + u'\'' + escapeXmlLine(withoutPlus(entry.code)));
  }
  return texts;
}

QStringList billingEntries(const QString& text) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  if (entries.isEmpty()) return rawEntries(text);
  // All codes share one entry, so 101 and 102 give "101,102". If there is no code to join, the
  // entry is empty and exportContent writes no command for it.
  return {escapeXmlLine(presentCodes(entries).join(u','))};
}

// The escaped entry texts of one category.
QStringList entriesOf(const QString& categoryKey, const QString& text,
                      MedisoftwareMultilineMode mode) {
  if (categoryKey == QLatin1String("icd")) return icdEntries(text);
  if (isBillingCategory(categoryKey)) return billingEntries(text);
  return textEntries(text, mode);
}

QString indented(int spaces, const QString& text) {
  return QString(spaces, u' ') + text + u'\n';
}

// The tabs, line ends and spaces around `entry` lie inside the eintrag element and so belong to
// its text for an XML reader.
QString commandBlock(const QString& command, const QString& entry) {
  return indented(18, QStringLiteral("<msximpo:befehl cmd=\"") + command + QStringLiteral("\">")) +
         indented(24, QStringLiteral("<msximpo:eintrag>")) + QStringLiteral("\t\t\t\t") + entry +
         u'\n' + indented(24, QStringLiteral("</msximpo:eintrag>")) +
         indented(18, QStringLiteral("</msximpo:befehl>"));
}

}  // namespace

QString MedisoftwareExportStrategy::exportContent(const QString& encoding, const Json& settings,
                                                  const PatientFormData& form,
                                                  const QString& patientId) const {
  requireExportInputs(encoding, patientId, QStringLiteral("Medisoftware"));
  // A category the mappings leave out is not written.
  const QList<CategoryTarget> commands =
      readCategoryTargets(settings, "fieldMappings", kDefaultCommands);
  const MedisoftwareMultilineMode mode = readMode(settings);
  // The encoding is only named here, in upper case ("iso-8859-1" as ISO-8859-1); the result is
  // still a QString and not yet bytes in that encoding.
  QString xml = QStringLiteral("<?xml version='1.0' encoding='") + encoding.toUpper() +
                QStringLiteral("'?>\n<root xmlns:msximpo='") + kMedisoftwareImportNamespace +
                QStringLiteral("' vers='1.0'>\n") +
                indented(6, QStringLiteral("<msximpo:globdata plfnr=\"") +
                                escapeXmlLine(patientId) + QStringLiteral("\">")) +
                indented(12, QStringLiteral("<msximpo:befehlsliste>"));
  for (const CategoryTarget& category : commands) {
    const QString text = form.fieldValue(category.categoryKey);
    if (text.isEmpty()) continue;
    const QString command = escapeXmlLine(category.target);
    // Each entry gets its own command element, so a category with three diagnoses repeats the same
    // command three times.
    for (const QString& entry : entriesOf(category.categoryKey, text, mode)) {
      if (!entry.isEmpty()) xml += commandBlock(command, entry);
    }
  }
  // The closing tags are written in every case, so a form without entries still gives a
  // well-formed file with an empty command list.
  return xml + indented(12, QStringLiteral("</msximpo:befehlsliste>")) +
         indented(6, QStringLiteral("</msximpo:globdata>")) + QStringLiteral("</root>\n");
}

}  // namespace tirva
