/*
 * Turns a database row into a findings template, checking it on the way, and orders lists of
 * templates for display.
 */
#include "app/documentation/findings_category_template.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"

#include <algorithm>

namespace tirva {

FindingsCategoryTemplate FindingsCategoryTemplate::fromJson(const Json& row) {
  using namespace config_json;
  requireObject(row, QStringLiteral("findings template row"));
  const Json* id = find(row, "id");
  // Scalars such as 7 or "7" are accepted and kept as text; an object or array cannot serve as a
  // key.
  if (!id || id->is_structured()) throw ConfigFormatError(QStringLiteral("'id' must be a scalar"));
  FindingsCategoryTemplate entry;
  entry.id = plainText(*id);
  entry.category = text(row, "category", {});
  entry.templateText = text(row, "template", {});
  entry.displayLabel = optionalText(row, "display_label");
  if (entry.displayLabel && entry.displayLabel->isEmpty()) entry.displayLabel.reset();
  return entry;
}

void sortByCategory(FindingsTemplateList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const FindingsCategoryTemplate& a, const FindingsCategoryTemplate& b) {
                     // Lower case keeps capitals from deciding the order: "Ohren", "hals", "Nase"
                     // become hals, Nase, Ohren, whereas a plain comparison would put "hals" last.
                     return a.category.toLower() < b.category.toLower();
                   });
}

}  // namespace tirva
