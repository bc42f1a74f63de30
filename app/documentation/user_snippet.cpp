/*
 * Turns one JSON row into a text block through the typed field readers, testing for an object
 * first so that a wrong row fails before its fields are read.
 */
#include "app/documentation/user_snippet.h"

#include "app/config/config_json_fields.h"

namespace tirva {

UserSnippet UserSnippet::fromJson(const Json& row) {
  using namespace config_json;
  requireObject(row, QStringLiteral("text block row"));
  UserSnippet snippet;
  snippet.id = requiredInteger(row, "id");
  snippet.name = text(row, "name", {});
  snippet.synonyms = textList(row, "synonyms");
  snippet.body = text(row, "body", {});
  snippet.enabled = boolean(row, "enabled", true);
  return snippet;
}

}  // namespace tirva
