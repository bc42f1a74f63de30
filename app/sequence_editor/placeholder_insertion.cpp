/*
 * Works out a field's text and cursor after a placeholder is inserted, and wraps both in a map for
 * QML.
 */
#include "app/sequence_editor/placeholder_insertion.h"

#include "app/automation/patient_form_placeholders.h"

namespace tirva {

PlaceholderInsertion insertPlaceholder(const QString& text, int start, int end,
                                       const QString& name) {
  const int length = int(text.size());
  // start is settled first because end is then measured against it: for "abc", -1 and -1 become 3
  // and 3.
  if (start < 0 || start > length) start = length;
  if (end < start) end = start;
  end = qMin(end, length);
  const QString placeholder = u'{' + name + u'}';
  QString result = text;
  result.replace(start, end - start, placeholder);
  // Inserting x into "ab" at 1 gives "a{x}b" with the cursor at 1 + 3 = 4.
  return {result, start + int(placeholder.size())};
}

SequencePlaceholders::SequencePlaceholders(QObject* parent)
    : QObject(parent), names_(samplePlaceholders().names()) {}

QVariantMap SequencePlaceholders::insert(const QString& text, int start, int end,
                                         const QString& name) const {
  const PlaceholderInsertion inserted = insertPlaceholder(text, start, end, name);
  return {{QStringLiteral("text"), inserted.text}, {QStringLiteral("cursor"), inserted.cursor}};
}

}  // namespace tirva
