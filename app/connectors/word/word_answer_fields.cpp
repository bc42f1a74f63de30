/*
 * Reads single members of a bridge answer with a strict type check. The readers look a member up
 * through field, which treats null like an absent member; the optional ones then answer none, the
 * required ones throw, and a wrong type throws in both.
 */
#include "app/connectors/word/word_answer_fields.h"

#include "app/platform/base/errors.h"

namespace tirva::word_answer {

namespace {

[[noreturn]] void malformed(const char* key) {
  throw TirvaError(QStringLiteral("Word COM answer has a malformed \"%1\"").arg(key));
}

}  // namespace

// The pointer leads into `object` and is valid only while that lives unchanged.
const Json* field(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString requiredText(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value || !value->is_string()) malformed(key);
  return value->get<QString>();
}

std::optional<QString> optionalText(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) malformed(key);
  return value->get<QString>();
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number_integer()) malformed(key);
  return value->get<qint64>();
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) malformed(key);
  return value->get<bool>();
}

bool requiredBool(const Json& object, const char* key) {
  // A wrong type has already thrown inside optionalBool; what is left to refuse here is an absent
  // or null flag.
  const std::optional<bool> value = optionalBool(object, key);
  if (!value) malformed(key);
  return *value;
}

const Json& optionalList(const Json& object, const char* key) {
  // Static because a reference to it is returned and must outlive the call.
  static const Json empty = Json::array();
  const Json* value = field(object, key);
  if (!value) return empty;
  if (!value->is_array()) malformed(key);
  return *value;
}

const Json& requiredObject(const Json& value) {
  // List elements have no key of their own, so the message says "element".
  if (!value.is_object()) malformed("element");
  return value;
}

}  // namespace tirva::word_answer
