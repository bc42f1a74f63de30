/*
 * Runs the reading of a patient from start to result and keeps the window state it depends on.
 * extractEMRInfo() times the run and turns exceptions into an invalid record, while detect() goes
 * through the steps: find the window, make it the automation target, try the name sources in order
 * until one gives text, then read the insurance type. findTargetWindow() rests on two cached
 * values, the search criteria and the last handle, which loading, clearing and setting by hand
 * change. A valid record needs a name, whereas the insurance type has a default.
 */
#include "app/detection/patient_validator.h"

#include "app/config/automation_config_loader.h"
#include "app/config/automation_modes.h"
#include "app/config/hotkey_preferences.h"
#include "app/detection/automation_service.h"
#include "app/detection/emr_log.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const QString kValidatorTag = QStringLiteral("[PATIENT_VALIDATOR] ");

// None, empty and blank text count alike as no name, so each of them moves the search on to the
// next source.
bool hasText(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty();
}

}  // namespace

PatientValidator::PatientValidator(PatientValidatorServices services) : services_(services) {}

QCoro::Task<EMRInfo> PatientValidator::extractEMRInfo(bool forceRefresh) {
  logInfo(kValidatorTag + QStringLiteral("Starting extractEMRInfo()"));
  const qint64 startedMs = services_.clock.elapsedMs();
  try {
    // Awaited inside the try, so that an exception from detect() is caught here rather than passed
    // to the caller.
    co_return co_await detect(forceRefresh, startedMs);
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(kValidatorTag + QStringLiteral("Error in extractEMRInfo: ") + error);
    services_.emrLog.error(QStringLiteral("Error in extractEMRInfo: ") + error);
    // The start time was taken before the try, so a run that throws reports its duration too.
    co_return reported(EMRInfo::invalid(QStringLiteral("EMR extraction failed: ") + error),
                       startedMs);
  }
}

QCoro::Task<EMRInfo> PatientValidator::detect(bool forceRefresh, qint64 startedMs) {
  const std::optional<WindowHandle> window = co_await findTargetWindow(forceRefresh);
  // Without a window the run ends before any source is tried, the browser record included.
  if (!window) {
    logWarning(kValidatorTag + QStringLiteral("No valid target window found"));
    services_.emrLog.error(QStringLiteral("No valid target window found"));
    co_return reported(EMRInfo::invalid(QStringLiteral("EMR window not found")), startedMs);
  }
  services_.automation.setTargetWindow(*window);
  logInfo(kValidatorTag + QStringLiteral("Target window set: %1").arg(*window));

  logInfo(kValidatorTag + QStringLiteral("Attempting primary extraction via CDP"));
  services_.emrLog.info(QStringLiteral("Attempting primary extraction via CDP"));
  QString method = QStringLiteral("cdp");
  std::optional<QString> name = co_await extractViaCdp();
  if (!hasText(name)) {
    const QString fallback =
        QStringLiteral("CDP extraction failed, attempting automation targets fallback");
    logInfo(kValidatorTag + fallback);
    services_.emrLog.warning(fallback);
    method = QStringLiteral("automation_targets");
    name = co_await extractViaAutomationTargets(*window);
  }
  if (hasText(name)) {
    services_.emrLog.info(method == QLatin1String("cdp")
                              ? QStringLiteral("CDP extraction succeeded")
                              : QStringLiteral("Automation targets extraction succeeded"));
  } else {
    const QString fallback = QStringLiteral(
        "Primary automation targets extraction failed, attempting window title regex fallback");
    logInfo(kValidatorTag + fallback);
    services_.emrLog.warning(fallback);
    // The pattern set is fetched only on this path, since the other two sources do not need it.
    const QString patternSet = co_await migrateWindowTitlePatternSet(services_.preferences);
    name = co_await extractViaWindowTitleRegex(*window, patternSet);
    if (!hasText(name)) {
      const QString failed = QStringLiteral(
          "All extraction methods failed - CDP, automation targets and window title regex");
      logWarning(kValidatorTag + failed);
      services_.emrLog.error(failed);
      co_return reported(EMRInfo::invalid(QStringLiteral(
                             "Patient name could not be extracted using CDP, automation targets "
                             "or window title regex")),
                         startedMs);
    }
    method = QStringLiteral("window_title_regex");
    services_.emrLog.info(QStringLiteral("Window title regex fallback succeeded"));
  }
  logInfo(kValidatorTag + QStringLiteral("Final extraction method used: ") + method);

  logInfo(kValidatorTag + QStringLiteral("Attempting to read insurance type from target"));
  const std::optional<QString> insuranceText = co_await readInsuranceTypeFromTarget(*window);
  // GKV stays when the target is missing, its reading failed or its text is empty. Blank text goes
  // through insuranceTypeLabel() and comes out as GKV as well.
  QString insuranceType = QStringLiteral("GKV");
  if (insuranceText && !insuranceText->isEmpty()) {
    insuranceType = insuranceTypeLabel(*insuranceText);
  } else {
    logInfo(kValidatorTag + QStringLiteral("No insurance type target configured, defaulting to GKV"));
  }
  logInfo(kValidatorTag + QStringLiteral("Final insurance type: ") + insuranceType);

  EMRInfo info;
  // Each path that reaches this point has passed hasText(), so name holds a value. It is trimmed
  // here because the browser and title sources do not trim what they return.
  info.patientName = name->trimmed();
  info.insuranceType = insuranceType;
  info.windowHandle = *window;
  info.isValid = true;
  co_return reported(info, startedMs);
}

// Passes the record through unchanged after logging its outcome, so a return can wrap its result
// in one call. A run started at 1000 ms and ending at 1250 ms is logged with 250ms.
EMRInfo PatientValidator::reported(EMRInfo info, qint64 startedMs) {
  services_.emrLog.extractionResult(services_.clock.elapsedMs() - startedMs, info);
  return info;
}

// Skips the browser record, which is not read by window handle, and neither reads nor changes the
// cached window and criteria. An exception is logged and ends as none.
QCoro::Task<std::optional<QString>> PatientValidator::extractPatientNameFromWindow(
    WindowHandle window) {
  try {
    logInfo(kValidatorTag + QStringLiteral("Extracting patient name from window %1").arg(window));
    services_.automation.setTargetWindow(window);
    const std::optional<QString> fromTargets = co_await extractViaAutomationTargets(window);
    if (hasText(fromTargets)) {
      logInfo(kValidatorTag + QStringLiteral("Extracted via automation targets: ") + redacted(*fromTargets));
      co_return fromTargets;
    }
    const QString patternSet = co_await migrateWindowTitlePatternSet(services_.preferences);
    const std::optional<QString> fromTitle =
        co_await extractViaWindowTitleRegex(window, patternSet);
    if (hasText(fromTitle)) {
      logInfo(kValidatorTag + QStringLiteral("Extracted via window title regex: ") + redacted(*fromTitle));
      co_return fromTitle;
    }
    logInfo(kValidatorTag + QStringLiteral("Failed to extract patient name from window %1").arg(window));
  } catch (...) {
    logError(kValidatorTag + QStringLiteral("Error extracting from window %1: ").arg(window) +
             describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<WindowHandle>> PatientValidator::findTargetWindow(bool forceRefresh) {
  // Loaded on first need. A failed load leaves the criteria unset, so the next call asks the
  // loader again.
  if (!searchCriteria_) co_await loadWindowSearchCriteria();
  if (!searchCriteria_ || searchCriteria_->isEmpty()) {
    logInfo(kValidatorTag + QStringLiteral("No window search criteria configured"));
    co_return std::nullopt;
  }
  // The handle is checked on each use because its window may have closed since. forceRefresh skips
  // the cached handle but keeps the loaded criteria.
  if (!forceRefresh && window_ && services_.windows.isValidWindow(*window_)) {
    logInfo(kValidatorTag + QStringLiteral("Using cached window handle: %1").arg(*window_));
    co_return window_;
  }
  // The criteria come from a recorded window title, which can carry a patient's name.
  logInfo(kValidatorTag + QStringLiteral("Searching for window: ") + redacted(*searchCriteria_));
  const std::optional<WindowInfo> found = services_.windows.findWindow(*searchCriteria_);
  if (!found) {
    logInfo(kValidatorTag + QStringLiteral("No window found matching: ") + redacted(*searchCriteria_));
    // Dropped so that cachedWindow() does not go on giving a window that the search no longer
    // finds.
    window_.reset();
    co_return std::nullopt;
  }
  window_ = found->hwnd;
  logInfo(kValidatorTag + QStringLiteral("Found and cached window: %1 (%2)")
                     .arg(found->hwnd)
                     .arg(redacted(found->title)));
  co_return window_;
}

// Sets the criteria or leaves them unset, but does not touch the cached handle. A caller that
// needs a window for new criteria has to clear first, as reloadWindowCache() does.
QCoro::Task<> PatientValidator::loadWindowSearchCriteria() {
  try {
    const std::optional<EmrWindowConfig> window = co_await services_.loader.loadEmrWindow();
    if (window && window->isValid()) {
      searchCriteria_ = window->searchCriteria;
      logInfo(kValidatorTag + QStringLiteral("Window search criteria loaded from automation_config.json: ") +
              redacted(window->searchCriteria));
    } else {
      searchCriteria_.reset();
      logInfo(kValidatorTag + QStringLiteral("No valid EMR window configuration found in "
                                    "automation_config.json. Window configuration must be set "
                                    "through Setup screen."));
    }
  } catch (...) {
    searchCriteria_.reset();
    logWarning(
        kValidatorTag +
        QStringLiteral("Error loading window search criteria from automation_config.json: ") +
        describeError(std::current_exception()));
  }
}

// Both go together: with the handle left in place, findTargetWindow() would return the old window
// for new criteria as long as it is valid.
void PatientValidator::clearWindowCache() {
  searchCriteria_.reset();
  window_.reset();
  logInfo(kValidatorTag + QStringLiteral("Window cache cleared"));
}

QCoro::Task<> PatientValidator::reloadWindowCache() {
  clearWindowCache();
  co_await loadWindowSearchCriteria();
}

// findTargetWindow() returns this handle only while it is valid, criteria are configured and no
// refresh is forced; a new search replaces or drops it.
void PatientValidator::setTargetWindowManually(WindowHandle window) {
  window_ = window;
  logInfo(kValidatorTag + QStringLiteral("Target window handle set manually: %1").arg(window));
}

// Only the first letter decides: " pkv" becomes "PKV" and gives Privat, while "BKK" and an empty
// text give GKV.
QString insuranceTypeLabel(const QString& text) {
  return text.trimmed().toUpper().startsWith(u'P') ? QStringLiteral("Privat")
                                                   : QStringLiteral("GKV");
}

QCoro::Task<bool> isCdpAutomationMode(PreferencesStore& preferences) {
  co_return co_await HotkeyPreferences::loadAutomationMode(preferences) == QLatin1String("cdp");
}

}  // namespace tirva
