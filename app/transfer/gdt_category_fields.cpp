/*
 * Converts the text of one documentation category into an ordered list of GDT fields. Code lists
 * are parsed into entries and written as joined fields or as a group of fields per entry; free
 * text is split into trimmed lines, which are then wrapped, joined or written one by one. When
 * parsing finds no entries, the code-list paths go back to the raw text. Lengths here are UTF-16
 * units, not bytes; the byte limit of a line is applied later, when the record is formatted.
 */
#include "app/transfer/gdt_category_fields.h"

#include "app/codes/icd_components.h"
#include "app/recording/form/code_list_text.h"
#include "app/transfer/export_values.h"

namespace tirva {

namespace {

// The raw text as one field, unless it is only an empty list or object.
QList<GDTField> rawTextField(const QString& text, const QString& field) {
  if (const std::optional<QString> raw = rawCodeListFallback(text)) return {{field, *raw}};
  return {};
}

// `values` joined with ", " as one field, when there is any.
void appendJoined(QList<GDTField>& fields, const QString& field, const QStringList& values) {
  if (!values.isEmpty()) fields.append({field, values.join(QStringLiteral(", "))});
}

// A field whose id or value is empty is not written.
void appendIfSet(QList<GDTField>& fields, const QString& field, const QString& value) {
  if (!field.isEmpty() && !value.isEmpty()) fields.append({field, value});
}

// Codes and descriptions are collected apart and end in two fields, so the two lists can differ in
// length. The entries "A01" with "x, y" and "B02+" without a description give "A01, B02" in the
// category's field and "x y" in the description field.
QList<GDTField> simpleSplitFields(const QList<BillingCodeEntry>& entries, const QString& field,
                                  const GdtExportSettings& settings) {
  QStringList codes;
  QStringList descriptions;
  for (const BillingCodeEntry& entry : entries) {
    if (const QString code = withoutPlus(entry.code); !code.isEmpty()) codes.append(code);
    if (const QString text = cleanDescription(entry.description); !text.isEmpty()) {
      descriptions.append(text);
    }
  }
  QList<GDTField> fields;
  appendJoined(fields, field, codes);
  appendJoined(fields, settings.diagnosetexteField, descriptions);
  return fields;
}

// Unlike presentCodes(), this neither trims nor drops anything, so the list has one item per
// entry.
QStringList codesOf(const QList<BillingCodeEntry>& entries) {
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) codes.append(entry.code);
  return codes;
}

// The trimmed lines of `text` that are not blank.
QStringList contentLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(u'\n')) {
    if (const QString trimmed = line.trimmed(); !trimmed.isEmpty()) lines.append(trimmed);
  }
  return lines;
}

}  // namespace

QList<GDTField> icdCategoryFields(const QString& text, const QString& field,
                                  const GdtExportSettings& settings) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  const IcdExportMode mode = settings.icdExportMode;
  if (entries.isEmpty()) {
    // The raw text goes where the codes would have gone: to the base code field in the full split,
    // otherwise to the category's mapped field.
    return rawTextField(text,
                        mode == IcdExportMode::fullBdtSplit ? settings.bdtBaseCodeField : field);
  }
  switch (mode) {
    case IcdExportMode::fullBdtSplit:
      return icdComponentFields(entries,
                                {settings.bdtBaseCodeField, settings.bdtCertaintyField,
                                 settings.bdtLateralityField, settings.bdtDescriptionField});
    case IcdExportMode::simpleSplit:
      return simpleSplitFields(entries, field, settings);
    // Codes only: handled by the join after the switch, which leaves the descriptions out.
    case IcdExportMode::icdOnly:
      break;
  }
  QStringList codes;
  for (const QString& code : codesOf(entries)) codes.append(withoutPlus(code));
  // The separator is fixed here; settings.codeSeparator applies to the billing categories.
  // "E11.9+" and "I10" give "E11.9, I10".
  return {{field, codes.join(QStringLiteral(", "))}};
}

QList<GDTField> billingCategoryFields(const QString& text, const QString& field,
                                      const GdtExportSettings& settings) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  if (entries.isEmpty()) return rawTextField(text, field);
  return {{field, codesOf(entries).join(settings.codeSeparator)}};
}

QList<GDTField> textCategoryFields(const QString& text, const QString& field,
                                   const GdtExportSettings& settings) {
  // A maximum length takes precedence: once it is set, the multi-line mode is not consulted, and
  // each wrapped piece becomes a field of its own.
  if (!settings.maxLineLength) {
    return textLineFields(text, field,
                          settings.multilineMode == GdtMultilineMode::joinWithDoubleSpace);
  }
  QList<GDTField> fields;
  for (const QString& line : contentLines(text)) {
    for (const QString& piece : wrapLine(line, *settings.maxLineLength)) {
      fields.append({field, piece});
    }
  }
  return fields;
}

QList<GDTField> textLineFields(const QString& text, const QString& field,
                               bool joinWithDoubleSpace) {
  const QStringList lines = contentLines(text);
  QList<GDTField> fields;
  if (joinWithDoubleSpace) {
    // A text of blank lines joins to an empty string, which appendIfSet() drops, so this form
    // writes no field for it either, just like the loop below.
    appendIfSet(fields, field, lines.join(QStringLiteral("  ")));
  } else {
    for (const QString& line : lines) fields.append({field, line});
  }
  return fields;
}

QList<GDTField> icdComponentFields(const QList<BillingCodeEntry>& entries,
                                   const IcdComponentFieldIds& ids) {
  QList<GDTField> fields;
  for (const BillingCodeEntry& entry : entries) {
    const IcdComponents components = IcdComponents::fromEntryText(entry.code);
    appendIfSet(fields, ids.baseCode, components.baseCode);
    // An absent certainty or side becomes an empty text, so appendIfSet() leaves its field out and
    // the entry simply has fewer fields.
    appendIfSet(fields, ids.certainty, components.sicherheit.value_or(QString()));
    appendIfSet(fields, ids.laterality, components.seite.value_or(QString()));
    appendIfSet(fields, ids.description, cleanDescription(entry.description));
  }
  return fields;
}

// Cuts pieces off the front until the rest fits. With a limit of 5, "ab cd efg" gives "ab cd" and
// "efg", and "abcdefg" gives "abcde" and "fg". The limit must be at least 1, since a cut of 0
// would never shorten the rest; readMaxLineLength() turns smaller settings into "no limit".
QStringList wrapLine(const QString& line, int maxLength) {
  QStringList pieces;
  QString rest = line;
  while (rest.size() > maxLength) {
    // The search starts at the limit itself, one past the last unit that fits, so a blank right
    // after a piece of full length counts and the piece stays whole.
    qsizetype cut = rest.lastIndexOf(u' ', maxLength);
    if (cut <= 0) {
      cut = maxLength;
      // Moves a cut that would fall inside a surrogate pair one unit back. The test for more than
      // 1 keeps the cut from reaching 0, which would loop forever.
      if (cut > 1 && rest[cut - 1].isHighSurrogate()) --cut;
    }
    pieces.append(rest.left(cut).trimmed());
    rest = rest.mid(cut).trimmed();
  }
  // Trimming can leave nothing, and an empty line starts with nothing; neither adds an empty
  // piece.
  if (!rest.isEmpty()) pieces.append(rest);
  return pieces;
}

}  // namespace tirva
