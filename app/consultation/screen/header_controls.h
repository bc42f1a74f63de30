#pragma once

#include "app/documentation/category_configuration_service.h"

#include <QString>

#include <optional>

namespace tirva {

// The gender toggle: always for a patient whose gender is known, and for any patient once the
// user is known to have a quick template (none while that is not known).
bool genderControlVisible(const std::optional<QString>& gender,
                          const std::optional<bool>& hasQuickTemplates);

// The insurance toggle: while the categories are not loaded (loading, or the load failed), and
// once loaded only when one of them is a billing list ("ebmleistung" or "privatleistung").
bool patientTypeControlVisible(const std::optional<CategoryList>& categories);

}  // namespace tirva
