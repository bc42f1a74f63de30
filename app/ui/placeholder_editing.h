#pragma once

#include <QString>

namespace tirva {

// What a text field holds: its text, its selection (base where it started, extent where the
// caret is) and the stretch an input method is composing. Indexes count UTF-16 code units.
struct TextEditingValue {
  QString text;
  qsizetype selectionBase = -1;  // -1: no selection
  qsizetype selectionExtent = -1;
  qsizetype composingStart = -1;  // -1: nothing is being composed
  qsizetype composingEnd = -1;

  static TextEditingValue caretAt(QString text, qsizetype position) {
    return {std::move(text), position, position};
  }
  bool isComposing() const { return composingStart >= 0 && composingEnd > composingStart; }
  qsizetype selectionStart() const { return std::min(selectionBase, selectionExtent); }
  qsizetype selectionEnd() const { return std::max(selectionBase, selectionExtent); }
  bool operator==(const TextEditingValue&) const = default;
};

// Where two texts differ: they share `prefix` leading and `suffix` trailing code units, the
// suffix counted only within what the prefix leaves of the shorter text.
struct TextDifference {
  qsizetype prefix = 0;
  qsizetype suffix = 0;
};
TextDifference differenceOf(const QString& before, const QString& after);

// Placeholders ("[[...]]") edit as one unit. When the edit from `oldText` to `next` touched a
// placeholder (typed inside it, deleted part of it, pasted over part of it), the answer is the
// edit widened to whole placeholders: the touched placeholders go and the inserted text takes
// their place, with the caret after it. Otherwise `next` unchanged.
TextEditingValue removeTouchedPlaceholders(const QString& oldText, const TextEditingValue& next);

// `value` with its selection widened to whole placeholders: a caret inside a placeholder
// selects it, a range that ends inside one covers it. Direction is kept.
TextEditingValue snapSelectionToPlaceholders(const TextEditingValue& value);

// What a placeholder-aware field stores when `proposed` follows `stored`: unchanged while an
// input method composes; otherwise the touch rule when the text changed, then the snap.
TextEditingValue placeholderEditedValue(const TextEditingValue& stored,
                                        const TextEditingValue& proposed);

}  // namespace tirva
