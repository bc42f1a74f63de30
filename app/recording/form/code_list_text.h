#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>

// The text format of the code-list fields ("icd", "ebmleistung", "privatleistung"): canonically
// a compact JSON array of {"code", "description"} objects, the empty text for no entries. A
// field may also hold free text, so every reader is lenient and none of these functions throws.
namespace tirva {

// Turns a language model's answer (fenced blocks, quoted JSON, single quotes, "key"="value"
// pairs) into parseable JSON where it can; otherwise answers the trimmed text.
QString cleanModelJson(const QString& text);

// The entries of a code-list text: an array of objects or texts, or an object mapping codes to
// descriptions. Anything else gives no entries.
QList<BillingCodeEntry> parseCodeEntries(const QString& text);

// The canonical code-list text; the empty text for an empty list.
QString encodeCodeEntries(const QList<BillingCodeEntry>& entries);

// A code field as delivered by the backend, in canonical form when it holds entries; an empty
// list becomes the empty text and free text stays as it is.
QString normalizeCodeField(const QString& text);

// The entries as lines for a reader, one per entry with a code: "code: description", or the
// code alone when the description is empty (both trimmed); joined with "\n".
QString formatCodeEntryLines(const QList<BillingCodeEntry>& entries);

}  // namespace tirva
