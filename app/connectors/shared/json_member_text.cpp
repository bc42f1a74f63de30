/*
 * Looks for the member before reading it, so a missing key, like a null, a list or a nested
 * object, gives an empty text and no exception.
 */
#include "app/connectors/shared/json_member_text.h"

namespace tirva {

QString jsonMemberText(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return {};
  const Json& value = object.at(key);
  if (value.is_string()) return value.get<QString>();
  if (value.is_number() || value.is_boolean()) return QString::fromStdString(value.dump());
  return {};
}

}  // namespace tirva
