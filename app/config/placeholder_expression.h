#pragma once

#include "app/platform/base/errors.h"

#include <QString>

#include <optional>

// The placeholder expressions of automation actions and skip conditions: "{name}" or
// "{name[index]}". The configuration readers check skip conditions with them before the
// automation engine evaluates them.
namespace tirva {

// An expression that cannot be read; the message tells which rule it breaks.
class PlaceholderFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

struct PlaceholderReference {
  QString name;
  std::optional<qint64> index;  // the element of a list or "+"-joined value

  bool operator==(const PlaceholderReference&) const = default;
};

// Reads the text between the braces: "name", or "name[index]" with the name before the first
// "[" and the index up to the last "]" (a decimal whole number of at least 0; a text after that
// "]" is ignored). Throws PlaceholderFormatError.
PlaceholderReference parsePlaceholderReference(const QString& inner);

// Reads "{" + reference + "}" with a non-empty inner text. Throws PlaceholderFormatError.
PlaceholderReference parsePlaceholderExpression(const QString& expression);

}  // namespace tirva
