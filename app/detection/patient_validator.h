#pragma once

#include "app/config/patient_name_config.h"
#include "app/detection/emr_info.h"
#include "app/platform/desktop/desktop.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationConfigLoader;
class AutomationService;
class CdpPatientValidator;
class Clock;
class EmrLog;
class PreferencesStore;
class WindowUtils;
struct AutomationTargetData;

struct PatientValidatorServices {
  Clock& clock;
  PreferencesStore& preferences;
  AutomationConfigLoader& loader;
  Desktop& desktop;
  WindowUtils& windows;
  AutomationService& automation;
  CdpPatientValidator& browser;
  EmrLog& emrLog;
};

// Finds the practice-system window and reads the open patient from it ("[PATIENT_VALIDATOR]"):
// the browser record first, then the recorded name targets joined, then the window title.
// Keeps the window's search criteria and the last window found. Nothing here throws; log
// lines carry handles, ids and lengths, never a name or a title.
class PatientValidator {
public:
  explicit PatientValidator(PatientValidatorServices services);

  // Always an EMRInfo: valid with the name and the insurance type, or invalid with
  // "EMR window not found", "Patient name could not be extracted using CDP, automation targets
  // or window title regex" or "EMR extraction failed: <error>".
  QCoro::Task<EMRInfo> extractEMRInfo(bool forceRefresh = false);
  // The recorded targets, then the title, of one given window.
  QCoro::Task<std::optional<QString>> extractPatientNameFromWindow(WindowHandle window);
  // The cached window while it is valid (unless forced), else a new search.
  QCoro::Task<std::optional<WindowHandle>> findTargetWindow(bool forceRefresh);

  QCoro::Task<> loadWindowSearchCriteria();
  void clearWindowCache();
  // What a save of the automation configuration runs: clear, then load the new file's window.
  QCoro::Task<> reloadWindowCache();
  void setTargetWindowManually(WindowHandle window);

  QCoro::Task<std::optional<QString>> extractViaCdp();
  QCoro::Task<std::optional<QString>> extractViaAutomationTargets(WindowHandle window);
  QCoro::Task<std::optional<QString>> extractViaWindowTitleRegex(WindowHandle window,
                                                                 QString patternSet);
  QCoro::Task<std::optional<PatientNameConfig>> loadPatientNameConfig();
  QCoro::Task<std::optional<QString>> readInsuranceTypeFromTarget(WindowHandle window);

  const std::optional<QString>& searchCriteria() const { return searchCriteria_; }
  // The last window found or set by hand; also the automation's last valid window.
  std::optional<WindowHandle> cachedWindow() const { return window_; }

private:
  QCoro::Task<EMRInfo> detect(bool forceRefresh, qint64 startedMs);
  EMRInfo reported(EMRInfo info, qint64 startedMs);

  PatientValidatorServices services_;
  std::optional<QString> searchCriteria_;
  std::optional<WindowHandle> window_;
};

// "Privat" for a text that starts with "P" after trimming (any case), else "GKV".
QString insuranceTypeLabel(const QString& text);

// Whether the stored automation mode is "cdp".
QCoro::Task<bool> isCdpAutomationMode(PreferencesStore& preferences);

}  // namespace tirva
