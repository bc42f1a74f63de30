/*
 * Decides from optional inputs whether two header toggles are shown, with an unknown input hiding
 * the one and showing the other.
 */
#include "app/consultation/screen/header_controls.h"

#include <algorithm>

namespace tirva {

bool genderControlVisible(const std::optional<QString>& gender,
                          const std::optional<bool>& hasQuickTemplates) {
  return gender.has_value() || hasQuickTemplates.value_or(false);
}

bool patientTypeControlVisible(const std::optional<CategoryList>& categories) {
  if (!categories) return true;
  // A loaded but empty list hides the toggle, unlike a list that is not loaded.
  return std::any_of(categories->begin(), categories->end(),
                     [](const CategoryConfiguration& category) {
                       return category.categoryKey == QLatin1String("ebmleistung") ||
                              category.categoryKey == QLatin1String("privatleistung");
                     });
}

}  // namespace tirva
