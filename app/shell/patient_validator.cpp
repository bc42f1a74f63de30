/*
 * Holds the search criteria of the configured window as an optional value, filled through the
 * configuration loader. A finished load leaves either fresh criteria or none: a missing window, an
 * invalid one and an exception each reset the value, so criteria from an earlier load do not
 * survive a failed one.
 */
#include "app/shell/patient_validator.h"

#include "app/config/automation_config_loader.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"

namespace tirva {

PatientValidator::PatientValidator(AutomationConfigLoader& loader) : loader_(loader) {}

void PatientValidator::clearWindowCache() {
  searchCriteria_.reset();
  logInfo(QStringLiteral("[PATIENT_VALIDATOR] Window cache cleared"));
}

QCoro::Task<> PatientValidator::loadWindowSearchCriteria() {
  try {
    const std::optional<EmrWindowConfig> window = co_await loader_.loadEmrWindow();
    if (window && window->isValid()) {
      searchCriteria_ = window->searchCriteria;
      // The criteria come from a recorded window title, which can carry a patient's name.
      logInfo(QStringLiteral("[PATIENT_VALIDATOR] Window search criteria loaded from "
                             "automation_config.json: [redacted, %1 characters]")
                  .arg(window->searchCriteria.size()));
    } else {
      searchCriteria_.reset();
      logInfo(QStringLiteral(
          "[PATIENT_VALIDATOR] No valid EMR window configuration found in "
          "automation_config.json. Window configuration must be set through Setup screen."));
    }
  } catch (...) {
    searchCriteria_.reset();
    logWarning(QStringLiteral("[PATIENT_VALIDATOR] Error loading window search criteria from "
                              "automation_config.json: ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> PatientValidator::reloadWindowCache() {
  // Cleared before the wait, so that readers find no criteria, rather than the old ones, while the
  // new file is being read.
  clearWindowCache();
  co_await loadWindowSearchCriteria();
}

}  // namespace tirva
