// The hotkey's search for the patient open in the practice system: the browser record or the
// practice-system window, the extraction with its one retry, and the import.
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/emr_window_config.h"
#include "app/core/error_messages.h"
#include "app/detection/patient_detection.h"
#include "app/detection/window_matching.h"
#include "app/detection/window_selection_presenter.h"
#include "app/patients/hotkey_service.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/patient_name_key.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/async.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/storage/preferences_store.h"

#include <QPointer>

namespace tirva {

namespace {

void logSearch(const QString& text) {
  logInfo(QStringLiteral("HotkeyService: ") + text);
}

// Used when no window configuration is stored. A stored configuration supplies its own search
// criteria instead.
const QString kDefaultSearchText = QStringLiteral("praxis");

}  // namespace

QCoro::Task<> HotkeyService::findAndImportPatient() {
  // The service can be destroyed while this coroutine is suspended. The QPointer turns null then,
  // so the checks further down end the run before a member is touched.
  QPointer<HotkeyService> self(this);
  try {
    logSearch(QStringLiteral(
        "Hotkey pressed, processing optimized window detection and patient retrieval..."));
    std::optional<EMRInfo> info;
    // Browser mode has no window to choose and gets a single attempt. The window branch chooses
    // first and then goes through extractFromWindow, which adds the retry.
    if (co_await isCdpAutomationMode(services_.preferences)) {
      info = co_await extractWithinLimit(false,
                                         QStringLiteral("CDP EMR extraction timed out after 3s"));
    } else {
      const std::optional<WindowInfo> window = co_await chooseWindow();
      // A missing window ends the press without another notice here: chooseWindow has shown its
      // own toast, the user cancelled the dialog, or no screen was available for it.
      if (!self || !window) co_return;
      info = co_await extractFromWindow(window->hwnd);
    }
    if (!self) co_return;
    if (info) {
      co_await importWithinLimit(*info);
    } else {
      // Reached when extraction gave no patient. The configuration file decides the notice: with
      // one the window-not-found text is shown, without one the user is sent to setup.
      showToast(automationConfigFileExists() ? Toast::configurationPresent : Toast::setupRequired);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logSearch(QStringLiteral("Error handling hotkey press: ") + describeError(error));
    // Import errors other than a timeout also arrive here, since importWithinLimit handles only
    // TimeoutError. The localized reason is appended to the toast.
    if (self)
      showToast(Toast::quickAccessError, localizedErrorMessage(services_.screen.strings(), error));
  }
}

// Narrows the matching windows step by step and asks the user only when that leaves a real choice.
// For example, of three matches two may yield a name: if both names have the same key, the better
// title wins, and if they differ, the dialog opens with those two. An empty result means the press
// should end.
QCoro::Task<std::optional<WindowInfo>> HotkeyService::chooseWindow() {
  QPointer<HotkeyService> self(this);
  const std::optional<EmrWindowConfig> config = co_await services_.loader.loadEmrWindow();
  // Both services_ and showToast belong to the service, so nothing below may run once it is gone.
  if (!self) co_return std::nullopt;
  const QString searchText = config ? config->searchCriteria : kDefaultSearchText;
  // The search is synchronous on this thread, so no time limit could cut it short.
  const QList<WindowInfo> windows = services_.detection.windows.findWindows(searchText);
  // The search text is a recorded title part: its length only.
  logSearch(QStringLiteral("Found %1 windows matching a search text of %2 characters")
                .arg(windows.size())
                .arg(searchText.size()));
  if (windows.isEmpty()) {
    showToast(Toast::noWindow);
    co_return std::nullopt;
  }
  // A lone match is taken without reading a patient name from it. Whether it shows a patient comes
  // out later, in extractFromWindow.
  if (windows.size() == 1) {
    logSearch(QStringLiteral("Single window found, using directly"));
    co_return windows.front();
  }
  logSearch(QStringLiteral("Multiple windows found, extracting patient names..."));
  const QList<WindowInfo> candidates = co_await windowsWithPatients(windows);
  if (!self) co_return std::nullopt;
  logSearch(QStringLiteral("Found %1 windows with valid patient names").arg(candidates.size()));
  if (candidates.isEmpty()) {
    showToast(Toast::noPatient);
    co_return std::nullopt;
  }
  if (candidates.size() == 1) {
    logSearch(QStringLiteral("Auto-selected window with patient"));
    co_return candidates.front();
  }
  // Both lists are filled in the order of candidates, so an index into titles is also an index
  // into candidates. Dereferencing patient is valid because windowsWithPatients keeps only entries
  // with a non-blank name.
  QStringList names;
  QStringList titles;
  for (const WindowInfo& candidate : candidates) {
    names << *candidate.patient;
    titles << candidate.title;
  }
  if (allWindowsSamePatient(names, patientNameKey)) {
    // An empty recorded title is passed as no title at all. If bestMatchIndex finds no best title,
    // control falls through to the dialog although the patient is the same everywhere.
    std::optional<QString> recordedTitle;
    if (config && !config->windowTitle.isEmpty()) recordedTitle = config->windowTitle;
    if (const std::optional<qsizetype> best = bestMatchIndex(titles, recordedTitle)) {
      logSearch(QStringLiteral("Same patient in all windows, auto-selected by title similarity"));
      co_return candidates[*best];
    }
  }
  logSearch(QStringLiteral("Multiple windows with patients, showing selection dialog"));
  // The dialog needs a screen. Without one the press ends with no window rather than with a guess
  // between patients.
  if (!services_.screen.available()) co_return std::nullopt;
  const std::optional<WindowInfo> chosen = co_await services_.windowSelection.choose(candidates);
  logSearch(chosen ? QStringLiteral("User selected window with patient")
                   : QStringLiteral("User cancelled window selection"));
  co_return chosen;
}

// Reads the windows one after another, so the time limits add up: four windows that all hit the
// 2000 ms limit take about 8 seconds. The order of the input is kept. The list is taken by value
// and so lives in the coroutine frame across the suspensions.
QCoro::Task<QList<WindowInfo>> HotkeyService::windowsWithPatients(QList<WindowInfo> windows) {
  QPointer<HotkeyService> self(this);
  QList<WindowInfo> candidates;
  for (const WindowInfo& window : windows) {
    std::optional<QString> name;
    // The try sits inside the loop so that a timeout or error costs only this window. Its name
    // stays empty and the next window is still read.
    try {
      name = co_await withTimeout(
          services_.clock, kWindowNameLimit,
          services_.detection.validator.extractPatientNameFromWindow(window.hwnd),
          QStringLiteral("Patient name extraction"));
    } catch (...) {
      logSearch(QStringLiteral("Failed to extract patient from window %1: %2")
                    .arg(window.hwnd)
                    .arg(describeError(std::current_exception())));
    }
    if (!self) co_return QList<WindowInfo>();
    // A name read just now takes precedence over the one the search result carried, which serves
    // only when the extraction gave none. Windows whose resulting name is missing or only spaces
    // are dropped.
    const WindowInfo copy = window.withPatient(name ? name : window.patient);
    if (copy.patient && !copy.patient->trimmed().isEmpty()) candidates << copy;
  }
  co_return candidates;
}

// Makes at most two attempts on the chosen window, the second with cleared caches and a forced
// refresh. With both limits reached this takes about 3 + 0.5 + 3 = 6.5 seconds before the caller
// gets an empty result.
QCoro::Task<std::optional<EMRInfo>> HotkeyService::extractFromWindow(WindowHandle window) {
  QPointer<HotkeyService> self(this);
  PatientValidator& validator = services_.detection.validator;
  // A result read from another window (a fresh search may find one) is never the chosen
  // window's patient.
  const auto fromChosen = [window](std::optional<EMRInfo> info) -> std::optional<EMRInfo> {
    if (info && info->windowHandle != window) {
      logSearch(QStringLiteral("Extraction read window %1 instead of the chosen window %2 - "
                               "ignored")
                    .arg(info->windowHandle)
                    .arg(window));
      return std::nullopt;
    }
    return info;
  };
  // The extraction call takes no window argument, so the target has to be set on the validator
  // before it starts.
  validator.setTargetWindowManually(window);
  std::optional<EMRInfo> info = fromChosen(
      co_await extractWithinLimit(false, QStringLiteral("EMR extraction timed out after 3s")));
  // Returning info after the service is gone does no harm, because findAndImportPatient checks its
  // own pointer before using it.
  if (!self || info) co_return info;
  logSearch(QStringLiteral("First extraction attempt failed, clearing caches and retrying..."));
  // Validator and loader each hold a cache. Both are cleared before the pause, so the second
  // attempt does not start from what the first one left behind.
  validator.clearWindowCache();
  services_.loader.clearCache();
  co_await services_.clock.sleep(kRetryPause);
  if (!self) co_return std::nullopt;
  // The target is set again after the cache was cleared, so that the retry aims at the same window
  // as the first attempt.
  validator.setTargetWindowManually(window);
  info = fromChosen(
      co_await extractWithinLimit(true, QStringLiteral("EMR extraction retry timed out after 3s")));
  if (!self) co_return std::nullopt;
  logSearch(info ? QStringLiteral("Retry successful after cache clear")
                 : QStringLiteral("Retry also failed after cache clear"));
  co_return info;
}

// Turns a timeout into an empty result, which callers treat like any failed extraction. Other
// exceptions pass through to the caller. The log line is a parameter because only the caller knows
// which attempt is running.
QCoro::Task<std::optional<EMRInfo>> HotkeyService::extractWithinLimit(bool forceRefresh,
                                                                      QString timeoutLine) {
  try {
    co_return co_await withTimeout(services_.clock, kExtractionLimit, extractEmrInfo(forceRefresh),
                                   QStringLiteral("EMR extraction"));
  } catch (const TimeoutError&) {
    logSearch(timeoutLine);
    co_return std::nullopt;
  }
}

// Chooses the source by reading the automation mode itself, so the browser and window paths can
// share extractWithinLimit. The refresh flag matters only to the validator; the browser path
// ignores it.
QCoro::Task<std::optional<EMRInfo>> HotkeyService::extractEmrInfo(bool forceRefresh) {
  if (co_await isCdpAutomationMode(services_.preferences))
    co_return co_await extractEmrInfoViaCdp();
  try {
    logSearch(
        QStringLiteral("Using centralized PatientValidator.extractEMRInfo() for EMR extraction"));
    const EMRInfo info = co_await services_.detection.validator.extractEMRInfo(forceRefresh);
    // An invalid record becomes an empty result here, so callers need to test only whether a value
    // is present.
    if (!info.isValid) {
      logSearch(QStringLiteral("EMR extraction failed: ") + info.errorMessage);
      co_return std::nullopt;
    }
    logSearch(QStringLiteral("Successfully extracted EMR info (insurance: %1, window: %2)")
                  .arg(info.insuranceType)
                  .arg(info.windowHandle));
    co_return info;
  } catch (...) {
    logSearch(QStringLiteral("Error extracting EMR info via PatientValidator: ") +
              describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<EMRInfo>> HotkeyService::extractEmrInfoViaCdp() {
  QPointer<HotkeyService> self(this);
  try {
    logSearch(QStringLiteral("Extracting EMR info using CDP mode"));
    // The client is made on first use and kept for later presses until dispose drops it. The
    // detection side shares ownership through activeCdp.
    if (!browserClient_) {
      browserClient_ = services_.makeBrowserClient();
      services_.detection.activeCdp.set(browserClient_);
    }
    CdpPatientValidator& browser = services_.detection.browser;
    // Selectors and address are both checked before the page is read, so an incomplete setup gets
    // its own log line instead of looking like a failed extraction. The address is tested only for
    // being present; it is not passed on.
    if (!co_await browser.hasNameSelectors()) {
      logSearch(QStringLiteral("CDP not configured properly"));
      logSearch(
          QStringLiteral("Please configure patient name selectors in CDP Configuration screen"));
      co_return std::nullopt;
    }
    const std::optional<QString> address =
        co_await services_.preferences.getString(QStringLiteral("cdp_emr_url"));
    if (!address || address->isEmpty()) {
      logSearch(QStringLiteral("CDP EMR URL not configured"));
      co_return std::nullopt;
    }
    const std::optional<QString> name = co_await browser.extractPatientName();
    if (!name || name->isEmpty()) {
      logSearch(QStringLiteral("Failed to extract patient name via CDP"));
      co_return std::nullopt;
    }
    logSearch(QStringLiteral("Successfully extracted patient via CDP"));
    // The email is optional: it is read only when a preset configuration is stored, and a missing
    // one does not fail the extraction.
    std::optional<QString> email;
    if (co_await services_.preferences.contains(QStringLiteral("cdp_preset_configuration"))) {
      email = co_await browser.extractPatientEmail();
      if (email) logSearch(QStringLiteral("Extracted patient email via CDP"));
    }
    // Neither a window handle nor an insurance type is set, as this record comes from a browser
    // page and not from a chosen window.
    EMRInfo info;
    info.patientName = *name;
    info.patientEmail = email;
    info.isValid = true;
    co_return info;
  } catch (...) {
    logSearch(QStringLiteral("Error extracting EMR info via CDP: ") +
              describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// Translates the record's "not set" values for the importer: handle 0 and an empty insurance type
// both become nullopt, while a handle such as 42 is passed as 42. Only a timeout is handled here;
// other errors go up to findAndImportPatient.
QCoro::Task<> HotkeyService::importWithinLimit(EMRInfo info) {
  QPointer<HotkeyService> self(this);
  const std::optional<qint64> window =
      info.windowHandle != 0 ? std::optional<qint64>(static_cast<qint64>(info.windowHandle))
                             : std::nullopt;
  const std::optional<QString> insurance =
      info.insuranceType.isEmpty() ? std::nullopt : std::optional<QString>(info.insuranceType);
  try {
    co_await services_.importer.importWithin(kImportLimit, info.patientName, window, insurance);
  } catch (const TimeoutError&) {
    logSearch(QStringLiteral("Import/navigate timed out after 5s"));
    if (self) showToast(Toast::importTimedOut);
  }
}

}  // namespace tirva
