/*
 * Locates the practice system's window for a send and reads the patient it shows. The candidates
 * are narrowed step by step until one window is left, which becomes the validator's target before
 * the patient is read from it. An error on the way is logged and leaves the result without a name,
 * while a closed window choice sets the cancelled mark, so a caller can tell the two apart.
 */
#include "app/sendflow/practice_window_check.h"

#include "app/config/automation_config_loader.h"
#include "app/consultation/send/send_handover.h"
#include "app/core/app_strings.h"
#include "app/detection/automation_service.h"
#include "app/detection/patient_validator.h"
#include "app/detection/window_matching.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QStringList>

namespace tirva {

namespace {

const QString kPrefix = QStringLiteral("📤 [SEND_CONFIRMATION] ");

// The chosen window's patient, read after it became the detection's and the automation's
// target.
QCoro::Task<std::optional<QString>> readChosen(PracticeWindowServices& services,
                                               WindowHandle window, bool setAutomationTarget) {
  // The target has to be set first: extractEMRInfo() is given no window and works on the target
  // held by the validator.
  services.validator.setTargetWindowManually(window);
  if (setAutomationTarget) services.automation.setTargetWindow(window);
  const EMRInfo info = co_await services.validator.extractEMRInfo();
  if (info.isValid) co_return info.patientName;
  co_return std::nullopt;
}

// Goes from the surest choice to the least sure. With three windows of which two show the screen's
// patient, the titles decide between those two, and failing that the dialog offers the two; with
// no name matching it offers all three. The list and the texts are taken by value, so they stay
// valid across the awaits.
QCoro::Task<std::optional<WindowInfo>> chooseAmongSeveral(PracticeWindowServices& services,
                                                          QList<WindowInfo> found,
                                                          QString screenPatientName,
                                                          std::optional<QString> title) {
  logInfo(kPrefix + QStringLiteral("Multiple windows found, attempting auto-match"));
  QList<WindowInfo> same;
  for (const WindowInfo& window : found) {
    const std::optional<QString> name =
        co_await services.validator.extractPatientNameFromWindow(window.hwnd);
    if (patientNamesMatch(screenPatientName, name)) same.append(window.withPatient(name));
  }
  const AppStrings strings = AppStrings::of(&services.language);
  if (same.size() == 1) co_return same.first();
  if (same.size() > 1) {
    QStringList titles;
    for (const WindowInfo& window : same) titles.append(window.title);
    // The index counts within `titles`, which was filled in the order of `same`, so it fits both
    // lists. None means no title stood out, and the dialog decides.
    if (const std::optional<qsizetype> best = bestMatchIndex(titles, title)) {
      logInfo(kPrefix +
              QStringLiteral("Auto-selected among same-patient windows by title similarity"));
      co_return same.at(*best);
    }
    logInfo(kPrefix + QStringLiteral("Multiple matches found, showing selection dialog"));
    co_return co_await services.choose(
        same, strings.tr(QStringLiteral("windowSelection.multipleMatches")));
  }
  logInfo(kPrefix + QStringLiteral("No match found, showing selection dialog"));
  co_return co_await services.choose(found, strings.tr(QStringLiteral("windowSelection.noMatch")));
}

}  // namespace

QCoro::Task<PracticeWindowResult> checkPracticeWindow(PracticeWindowServices services,
                                                      QString screenPatientName) {
  PracticeWindowResult result;
  try {
    logInfo(kPrefix + QStringLiteral("Using native patient extraction with multi-window support"));
    const std::optional<EmrWindowConfig> emrWindow = co_await services.loader.loadEmrWindow();
    const QString search = emrWindow && !emrWindow->searchCriteria.isEmpty()
                               ? emrWindow->searchCriteria
                               : QStringLiteral("praxis");
    const QList<WindowInfo> found = services.windows.findWindows(search);
    logInfo(kPrefix + QStringLiteral("Found %1 windows matching the search (%2 characters)")
                          .arg(found.size())
                          .arg(search.size()));
    // The names are not compared for a single window: the one read goes back to the caller as it
    // is, and the automation's target stays untouched.
    if (found.size() == 1) {
      logInfo(kPrefix + QStringLiteral("Single window found, using directly"));
      result.patientName = co_await readChosen(services, found.first().hwnd, false);
    } else if (found.size() > 1) {
      const std::optional<QString> title =
          emrWindow ? std::optional(emrWindow->windowTitle) : std::nullopt;
      const std::optional<WindowInfo> chosen =
          co_await chooseAmongSeveral(services, found, screenPatientName, title);
      // The only place that reports a cancel; finding no window or reading no patient leaves the
      // mark false and the name unset.
      if (!chosen) {
        logInfo(kPrefix + QStringLiteral("User cancelled window selection"));
        result.cancelled = true;
        co_return result;
      }
      result.patientName = co_await readChosen(services, chosen->hwnd, true);
    } else {
      logInfo(kPrefix + QStringLiteral("No EMR windows found"));
    }
  } catch (...) {
    // The error is logged by its type only, as its text could carry a title or a name.
    logWarning(kPrefix + QStringLiteral("Error extracting EMR info via native: ") +
               errorTypeName(std::current_exception()));
  }
  logInfo(kPrefix + QStringLiteral("Native extraction result: ") +
          (result.patientName ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED")));
  co_return result;
}

}  // namespace tirva
