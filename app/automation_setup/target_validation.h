#pragma once

#include "app/automation_setup/target_check.h"
#include "app/platform/base/json.h"
#include "app/platform/desktop/desktop.h"

#include <optional>

namespace tirva {

class NativeAutomationService;

// The handle of the stored practice-system window, when it has one.
std::optional<WindowHandle> practiceWindowHandle(const std::optional<Json>& emrWindow);

// The edit dialog's validation run: `target` with `edit` applied (its stored tree path goes
// along whatever the method) is looked for in `window`, and a found one's text is read.
ValidationOutcome validateTargetEdit(NativeAutomationService& automation, const QString& id,
                                     const Json& target, const TargetEdit& edit,
                                     std::optional<WindowHandle> window);

}  // namespace tirva
