/*
 * Widens an edit or a selection that cuts into a placeholder until it covers the placeholder
 * whole. Two texts are first reduced to the one stretch that differs; that stretch grows over the
 * placeholders it touches, and the selection of the result is snapped afterwards. Nothing is kept
 * between calls.
 */
#include "app/ui/placeholder_editing.h"

#include "app/core/placeholder_spans.h"

#include <algorithm>

namespace tirva {

TextDifference differenceOf(const QString& before, const QString& after) {
  const qsizetype shorter = std::min(before.size(), after.size());
  TextDifference difference;
  while (difference.prefix < shorter && before.at(difference.prefix) == after.at(difference.prefix))
    ++difference.prefix;
  // The suffix gets only what the prefix left, so the two never overlap: from "aa" to "aaa" the
  // prefix is 2 and the suffix 0, which reads as an insertion at 2.
  while (difference.suffix < shorter - difference.prefix &&
         before.at(before.size() - 1 - difference.suffix) ==
             after.at(after.size() - 1 - difference.suffix))
    ++difference.suffix;
  return difference;
}

TextEditingValue removeTouchedPlaceholders(const QString& oldText, const TextEditingValue& next) {
  const QString& newText = next.text;
  const auto [prefix, suffix] = differenceOf(oldText, newText);

  const QString inserted = newText.mid(prefix, newText.size() - suffix - prefix);
  const qsizetype changedEnd = oldText.size() - suffix;
  const bool pureInsertion = prefix == changedEnd;
  qsizetype a = prefix;
  qsizetype b = changedEnd;
  bool touched = false;
  for (const PlaceholderSpan& span : findPlaceholders(oldText)) {
    // An insertion hits only strictly inside a span, so typing right before or after a placeholder
    // leaves it alone. A changed stretch must overlap the span without covering it; a placeholder
    // removed whole needs no widening.
    const bool hit = pureInsertion
                         ? (span.start < a && a < span.end)
                         : (span.start < b && a < span.end && !(a <= span.start && span.end <= b));
    if (!hit) continue;
    touched = true;
    // With "a[[x]]b" and its last bracket deleted, the stretch 5 to 6 grows to 1 to 6, which
    // leaves "ab" with the caret at 1.
    a = std::min(a, span.start);
    b = std::max(b, span.end);
  }
  if (!touched) return next;
  const qsizetype caret = a + inserted.size();
  return TextEditingValue::caretAt(oldText.left(a) + inserted + oldText.mid(b), caret);
}

TextEditingValue snapSelectionToPlaceholders(const TextEditingValue& value) {
  if (value.selectionBase < 0 || value.selectionExtent < 0) return value;
  const QList<PlaceholderSpan> spans = findPlaceholders(value.text);
  if (spans.isEmpty()) return value;

  if (value.selectionBase == value.selectionExtent) {
    const qsizetype caret = value.selectionBase;
    for (const PlaceholderSpan& span : spans) {
      // A caret at either edge is outside and stays a caret.
      if (span.start < caret && caret < span.end) {
        TextEditingValue snapped = value;
        snapped.selectionBase = span.start;
        snapped.selectionExtent = span.end;
        return snapped;
      }
    }
    return value;
  }

  qsizetype start = value.selectionStart();
  qsizetype end = value.selectionEnd();
  bool changed = false;
  for (const PlaceholderSpan& span : spans) {
    if (span.start < start && start < span.end) {
      start = span.start;
      changed = true;
    }
    if (span.start < end && end < span.end) {
      end = span.end;
      changed = true;
    }
  }
  if (!changed) return value;
  TextEditingValue snapped = value;
  // The widening worked on ordered ends, so the direction is taken from the original value; a
  // backward selection keeps its caret at the start.
  const bool forward = value.selectionExtent >= value.selectionBase;
  snapped.selectionBase = forward ? start : end;
  snapped.selectionExtent = forward ? end : start;
  return snapped;
}

TextEditingValue placeholderEditedValue(const TextEditingValue& stored,
                                        const TextEditingValue& proposed) {
  if (proposed.isComposing()) return proposed;
  // The touch rule goes first, because the snap must look for placeholders in the text that will
  // remain.
  const TextEditingValue edited =
      proposed.text != stored.text ? removeTouchedPlaceholders(stored.text, proposed) : proposed;
  return snapSelectionToPlaceholders(edited);
}

}  // namespace tirva
