#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// "icd", "ebmleistung" and "privatleistung": the fields that hold lists of codes.
const QStringList& codeCategoryKeys();
bool isCodeCategory(const QString& categoryKey);

// The entries to edit as code rows, or none to edit the text as free text. A code field
// takes any code-list text (and "", "{}" or "[]" as no entries); any other field only the
// canonical array of {"code", ...} objects, so that a doctor's text that merely looks like
// JSON stays free text.
std::optional<QList<BillingCodeEntry>> parseCodeFieldEntries(const QString& categoryKey,
                                                             const QString& text);

}  // namespace tirva
