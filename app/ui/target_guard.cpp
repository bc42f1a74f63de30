/*
 * Logs a refused action and returns the doctor's text, the part of a TargetGuard refusal that
 * needs no target type.
 */
#include "app/ui/target_guard.h"

#include "app/platform/base/log.h"

namespace tirva {

QString refuseMovedTarget(const QString& action, const AppStrings& strings) {
  logWarning(QStringLiteral("[TARGET_GUARD] %1 refused: its target changed after it was "
                            "confirmed - nothing written")
                 .arg(action));
  return strings.tr(QStringLiteral("target.moved"));
}

}  // namespace tirva
