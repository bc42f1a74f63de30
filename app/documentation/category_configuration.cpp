/*
 * Turns one JSON row into a category record, insisting on the key and the display name and filling
 * in defaults for the rest.
 */
#include "app/documentation/category_configuration.h"

#include "app/config/config_json_fields.h"

namespace tirva {

CategoryConfiguration CategoryConfiguration::fromJson(const Json& row) {
  using namespace config_json;
  requireObject(row, QStringLiteral("category row"));
  CategoryConfiguration category;
  category.categoryKey = requiredText(row, "category_key");
  category.displayName = requiredText(row, "display_name");
  // Rows from the template query come without this column, so template categories turn out
  // enabled.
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

}  // namespace tirva
