#pragma once

#include "app/recording/form/billing_code_entry.h"
#include "app/transfer/gdt_export_settings.h"
#include "app/transfer/gdt_field.h"

#include <QList>
#include <QString>
#include <QStringList>

// How each kind of documentation category becomes GDT fields. A code-list category whose
// text holds no entries falls back to its raw text as one field, unless that text is an
// empty JSON list or object.
namespace tirva {

// The ICD category by the settings' ICD mode; `field` is the category's mapped field.
QList<GDTField> icdCategoryFields(const QString& text, const QString& field,
                                  const GdtExportSettings& settings);

// A billing category: the codes joined with the code separator, as one field.
QList<GDTField> billingCategoryFields(const QString& text, const QString& field,
                                      const GdtExportSettings& settings);

// A text category: wrapped to the maximum line length when one is set, otherwise by the
// multi-line mode.
QList<GDTField> textCategoryFields(const QString& text, const QString& field,
                                   const GdtExportSettings& settings);

// The trimmed lines of `text` (split at LF) that are not blank: each one field, or all of
// them joined with two spaces as one field.
QList<GDTField> textLineFields(const QString& text, const QString& field, bool joinWithDoubleSpace);

// The fields an ICD entry's code is split into (IcdComponents::fromEntryText); an empty id
// is not written.
struct IcdComponentFieldIds {
  QString baseCode;
  QString certainty;
  QString laterality;
  QString description;  // the description, cleaned
};

// Per entry, in order: its base code, certainty, side and description, each when present.
QList<GDTField> icdComponentFields(const QList<BillingCodeEntry>& entries,
                                   const IcdComponentFieldIds& ids);

// `line` in pieces of at most `maxLength` characters, each cut at the last blank at or before
// the limit (a blank at the start does not count), else at the limit; pieces are trimmed.
// A cut never separates the two halves of a surrogate pair.
QStringList wrapLine(const QString& line, int maxLength);

}  // namespace tirva
