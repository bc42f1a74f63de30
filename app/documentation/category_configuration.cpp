#include "app/documentation/category_configuration.h"

#include "app/config/config_json_fields.h"
#include "app/core/value_text.h"

namespace tirva {

CategoryConfiguration CategoryConfiguration::fromJson(const Json& row) {
  using namespace config_json;
  requireObject(row, QStringLiteral("category row"));
  CategoryConfiguration category;
  category.categoryKey = requiredText(row, "category_key");
  category.displayName = requiredText(row, "display_name");
  category.enabled = boolean(row, "enabled", true);
  category.displayOrder = integer(row, "display_order", 999);
  category.isJson = boolean(row, "is_json", false);
  category.systemPrompt = text(row, "system_prompt", {});
  category.userPrompt = text(row, "user_prompt", {});
  category.includeCriteria = text(row, "include_criteria", {});
  category.excludeCriteria = text(row, "exclude_criteria", {});
  category.model = text(row, "model", {});
  return category;
}

QString CategoryConfiguration::toString() const {
  return ValueText(QStringLiteral("CategoryConfiguration"))
      .field(u"key", categoryKey)
      .field(u"name", displayName)
      .field(u"enabled", enabled)
      .field(u"order", displayOrder)
      .str();
}

size_t qHash(const CategoryConfiguration& c, size_t seed) {
  return qHashMulti(seed, c.categoryKey, c.displayName, c.enabled, c.displayOrder, c.isJson,
                    c.systemPrompt, c.userPrompt, c.includeCriteria, c.excludeCriteria, c.model);
}

}  // namespace tirva
