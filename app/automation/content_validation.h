#pragma once

#include <QString>

#include <optional>

// The checks of a transformation's content, shared by the transformer, the preprocessing panel
// and the saving of a sequence, so that all three give the same messages.
namespace tirva {

struct JsonValidationResult {
  bool isValid = false;
  std::optional<QString> error;  // none when valid

  static JsonValidationResult valid() { return {true, std::nullopt}; }
  static JsonValidationResult invalid(QString error) { return {false, std::move(error)}; }
  bool operator==(const JsonValidationResult&) const = default;
};

// A lone placeholder such as "{icd}" or "{icd[0]}" (white space around it allowed): at build
// time it is still unfilled, so its content cannot be checked yet.
bool isPlaceholderContent(const QString& content);

// A non-blank content that parses as JSON (any JSON value, also a number or a quoted text).
bool isJsonContent(const QString& content);

// Whether a content can be joined: a placeholder, or a non-empty JSON object or array.
JsonValidationResult validateJsonContent(const QString& content);

// Why the transformation `typeName` cannot apply to `content`; nothing when it can.
std::optional<QString> validateContentCompatibility(const QString& content,
                                                    const QString& typeName);

}  // namespace tirva
