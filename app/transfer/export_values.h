#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the texts of the form become values of the export formats.
namespace tirva {

// "ebmleistung" and "privatleistung", the categories of billing codes.
bool isBillingCategory(const QString& categoryKey);

// A code-list text that holds no entries as the formats fall back to it: the raw text, or
// nothing when it is only an empty JSON list or object.
std::optional<QString> rawCodeListFallback(const QString& text);

// An ICD code as the formats write it: every "+" removed.
QString withoutPlus(QString code);

// A description for a field of its own: "," made a blank, runs of white space one blank,
// trimmed.
QString cleanDescription(QString description);

// The codes of the entries, trimmed, empty ones left out.
QStringList presentCodes(const QList<BillingCodeEntry>& entries);

// CR LF and then every lone CR as LF.
QString unifyLineBreaks(QString text);

}  // namespace tirva
