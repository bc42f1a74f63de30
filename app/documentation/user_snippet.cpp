#include "app/documentation/user_snippet.h"

#include "app/config/config_json_fields.h"
#include "app/core/value_text.h"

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

QString UserSnippet::toString() const {
  return ValueText(QStringLiteral("UserSnippet")).field(u"id", id).field(u"enabled", enabled).str();
}

size_t qHash(const UserSnippet& snippet, size_t seed) {
  return qHashMulti(seed, snippet.id, snippet.name, snippet.synonyms, snippet.body,
                    snippet.enabled);
}

}  // namespace tirva
