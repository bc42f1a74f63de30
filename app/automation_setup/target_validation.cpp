/*
 * Checks an edited target before it is stored: the edit is merged into the target's JSON, the
 * result becomes a lookup record, and the lookup's code together with any text read makes up the
 * outcome.
 */
#include "app/automation_setup/target_validation.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/target_info.h"
#include "app/config/automation_target_data.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

// A missing, null or non-integer "hwnd" gives no handle rather than an error.
std::optional<WindowHandle> practiceWindowHandle(const std::optional<Json>& emrWindow) {
  if (emrWindow && emrWindow->contains("hwnd") && (*emrWindow)["hwnd"].is_number_integer())
    return (*emrWindow)["hwnd"].get<WindowHandle>();
  return std::nullopt;
}

ValidationOutcome validateTargetEdit(NativeAutomationService& automation, const QString& id,
                                     const Json& target, const TargetEdit& edit,
                                     std::optional<WindowHandle> window) {
  AutomationTargetData data = AutomationTargetData::fromJson(id, withTargetEdit(target, edit));
  const TargetInfoRecord record = toTargetInfo(data);
  const int code = automation.verifyTarget(*record, window);
  std::optional<QString> text;
  if (code == 0) {
    // Reading is a second step that may fail after a successful lookup. The error is only logged,
    // so the outcome is then built from code 0 without a text.
    try {
      text = automation.getTargetText(*record, window);
    } catch (...) {
      logWarning(QStringLiteral("Could not extract text: ") +
                 describeError(std::current_exception()));
    }
  }
  return validationOutcome(code, edit.identificationMethod, text);
}

}  // namespace tirva
