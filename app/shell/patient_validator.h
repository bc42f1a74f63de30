#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationConfigLoader;

// The window cache of the patient detection: the search criteria of the practice-system window,
// read from the automation configuration. The detection itself comes with the patients
// subsystem; what lives here is the cache that a save of the configuration reloads.
class PatientValidator {
public:
  explicit PatientValidator(AutomationConfigLoader& loader);

  // Forgets the criteria; logs "[PATIENT_VALIDATOR] Window cache cleared".
  void clearWindowCache();
  // Keeps the criteria of a valid EMR window of the configuration, else none. Never fails.
  QCoro::Task<> loadWindowSearchCriteria();
  // What a save of the automation configuration runs: clear, then load the new file's window.
  QCoro::Task<> reloadWindowCache();

  const std::optional<QString>& searchCriteria() const { return searchCriteria_; }

private:
  AutomationConfigLoader& loader_;
  std::optional<QString> searchCriteria_;
};

}  // namespace tirva
