#pragma once

#include "app/automation/placeholder_map.h"
#include "app/automation/sequence_action.h"

#include <QString>

#include <optional>
#include <variant>

// Filling "{name}" and "{name[index]}" placeholders from the placeholder map. An indexed
// placeholder picks the code of entry `index` of a code list, or else part `index` of the value
// split at every "+" (of "H90.0+G+L" part 0 is "H90.0" and part 2 is "L").
namespace tirva {

// The evaluation of an index beyond the last element; never pasted.
struct PlaceholderOutOfBounds {
  bool operator==(const PlaceholderOutOfBounds&) const = default;
};

// Nothing (the name is missing), the value, or out of bounds.
using PlaceholderEvaluation = std::variant<std::monostate, QString, PlaceholderOutOfBounds>;

// Element `index` of a placeholder's value; nothing when out of range. `trimParts` trims the
// "+"-parts (substitution does, evaluation does not).
std::optional<QString> placeholderElement(const QString& value, qint64 index, bool trimParts);

// Every "{...}" of `text` whose placeholder resolves is replaced by its value; the others stay
// as they are.
QString substitutePlaceholders(const QString& text, const PlaceholderMap& map);

// A copy whose text parameters went through substitutePlaceholders.
SequenceAction resolvePlaceholders(const SequenceAction& action, const PlaceholderMap& map);

// The value of one whole expression such as "{icd[0]}". Throws PlaceholderFormatError for an
// expression that cannot be read.
PlaceholderEvaluation evaluatePlaceholderExpression(const QString& expression,
                                                    const PlaceholderMap& map);

}  // namespace tirva
