/*
 * Sends documentation by running the recorded action sequence against the practice system's
 * window. The saved setup supplies the actions and the group configuration, and turns load errors
 * into empty results. The send then filters the form by insurance type, picks a window, compares
 * the patient shown there with the one the send is for, and awaits the executor. The screen can
 * close during any co_await, so page state is copied early and the guard is asked again before the
 * page is touched. Only a successful run returns an outcome that counts as sent.
 */
#include "app/sendflow/sequence_route.h"

#include "app/automation/insurance_billing_filter.h"
#include "app/automation/native_sequence_executor.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/config/execution_log_file.h"
#include "app/config/setup_data.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/send/send_handover.h"
#include "app/core/app_strings.h"
#include "app/detection/patient_validator.h"
#include "app/detection/window_utils.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/icd_provenance.h"
#include "app/ui/target_guard.h"

namespace tirva {

// A missing setup, an empty sequence and a failed load all come back as an empty list, so the
// caller handles them alike and no exception reaches it.
QCoro::Task<QList<SequenceAction>> SavedSequenceSetup::loadSequenceActions() {
  QList<SequenceAction> actions;
  try {
    const std::optional<SetupData> setup = co_await data_.loadSetupData();
    if (setup) {
      for (const Json& action : setup->sequence) actions.append(SequenceAction::fromJson(action));
    }
    logInfo(
        QStringLiteral("📤 [AUTOMATION] Loaded %1 actions from configuration").arg(actions.size()));
  } catch (...) {
    logWarning(QStringLiteral("📤 [AUTOMATION] Error loading automation sequence: ") +
               describeError(std::current_exception()));
    // Conversion can throw partway: if the third of five actions fails, two are already in the
    // list. Clearing it keeps a truncated sequence from being run.
    actions.clear();
  }
  co_return actions;
}

// Groups are optional to a run, so a load error yields nullopt just as an absent setup does, and
// the send carries on without them.
QCoro::Task<std::optional<GroupExecutionConfig>> SavedSequenceSetup::loadGroupExecutionConfig() {
  try {
    const std::optional<SetupData> setup = co_await data_.loadSetupData();
    if (setup) co_return setup->groupExecutionConfig;
  } catch (...) {
    logWarning(QStringLiteral("📤 [AUTOMATION] Error loading group execution config: ") +
               describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

// The validator's cached window wins while it still exists; otherwise the screen's handle is taken
// without that check. With cached 500 closed and screen handle 720, the result is 720; with
// neither, or a screen handle of 0, it is 0, which callers read as "no window".
quint64 SequenceSendRoute::windowHandle(const std::optional<qint64>& screenWindow) {
  std::optional<quint64> handle;
  const std::optional<WindowHandle> last = services_.validator.cachedWindow();
  if (last && services_.windows.isValidWindow(*last))
    handle = *last;
  else if (screenWindow)
    handle = static_cast<quint64>(*screenWindow);
  if (handle && *handle != 0) {
    logInfo(QStringLiteral("📤 [AUTOMATION] Using window handle: ") + QString::number(*handle));
    return *handle;
  }
  logWarning(QStringLiteral("📤 [AUTOMATION] WARNING: No valid window handle available"));
  return 0;
}

QCoro::Task<RouteOutcome> SequenceSendRoute::send(RouteRequest request) {
  // This copy of the guard outlives the request's use here, because the success callback below
  // captures it.
  const StateGuard<ConversationPageState> page = request.page;
  logInfo(QStringLiteral("📤 [NATIVE] Entering native automation mode block"));
  const QList<SequenceAction> actions = co_await services_.setup.loadSequenceActions();
  // The load suspended this coroutine, so the screen may be gone; page must not be dereferenced
  // before this check.
  if (!page.alive()) co_return RouteOutcome::notSent();
  SendNotices& notices = page->send().notices();
  if (actions.isEmpty()) {
    logInfo(QStringLiteral("📤 [AUTOMATION] No automation sequence configured"));
    notices.showMessage(QStringLiteral("warning"), QStringLiteral("error.noAutomationSequence"),
                        kNoSequenceDuration);
    co_return RouteOutcome::notSent();
  }
  // Patient type and gender are taken by value before the next suspension, so the run can go on
  // with them after the screen has closed.
  const bool privat = page->ui().state().patientType == PatientType::privat;
  const std::optional<QString> gender = page->ui().state().patientGender;
  // The filter works on the request's form and the provenance bound to this send, leaving out the
  // billing entries of the other insurance type.
  const PatientFormData form = applyInsuranceBillingFilter(
      request.form, privat ? QStringLiteral("Privat") : QStringLiteral("GKV"),
      request.binding.icdProvenance);
  logInfo(privat ? QStringLiteral("📤 [AUTOMATION] Filtered out ebmleistung for Privat patient")
                 : QStringLiteral("📤 [AUTOMATION] Filtered out privatleistung for GKV patient"));
  const quint64 window = windowHandle(request.windowHandle);
  const std::optional<GroupExecutionConfig> groups =
      co_await services_.setup.loadGroupExecutionConfig();
  if (groups && groups->hasEntries()) {
    writeDebugLogLine(services_.clock.now(), QStringLiteral("ConversationPage"),
                      QStringLiteral("Automation ready: %1 groups configured")
                          .arg(groups->groupIndexes().size()));
  }
  // An unset preference counts as true, so the cache is cleared unless the setting was explicitly
  // turned off.
  const bool clearCache =
      (co_await services_.preferences.getBool(kClearCacheBeforeExecutionKey)).value_or(true);
  // The running mark follows the run while the screen lives; the page asks it until it goes.
  if (page.alive()) page->send().setAutomationRunning(true);
  SequenceRunInputs inputs;
  inputs.formData = form;
  inputs.gender = patientGenderFromText(gender.value_or(QString()));
  // The window's patient the doctor confirmed (else the screen's): a window found again during
  // the run must show the same one.
  const QString runPatient =
      request.practicePatientName.value_or(request.patientName.value_or(QString()));
  // Without a confirmed name there is nothing to compare: such a run refuses no window.
  if (!runPatient.isEmpty()) {
    inputs.showsRunPatient = [runPatient](const QString& shown) {
      return patientNamesMatch(runPatient, shown);
    };
  }
  // The window the doctor confirmed may show another patient by now (the practice system
  // opened one): the run starts only while it still shows the confirmed one, as far as its
  // title or targets tell.
  if (window != 0 && !runPatient.isEmpty()) {
    // Skipped without a window or a name; the name condition also guarantees that showsRunPatient
    // is set, since calling an empty std::function throws. A window that yields no name does not
    // block the run.
    const std::optional<QString> shown =
        co_await services_.validator.extractPatientNameFromWindow(window);
    if (shown && !inputs.showsRunPatient(*shown)) {
      logWarning(QStringLiteral(
          "📤 [AUTOMATION] The practice window shows another patient - the run did not start"));
      // The running mark was set before this check, so leaving early has to take it back.
      if (page.alive()) page->send().setAutomationRunning(false);
      if (page)
        page->messageBar().show(
            refuseMovedTarget(QStringLiteral("Sequence run"), AppStrings::of(&services_.language)),
            QStringLiteral("error"), kFailureDuration);
      co_return RouteOutcome::notSent();
    }
  }
  const ExecutionResult result =
      co_await services_.executor.executeSequence(actions, window, clearCache, groups, inputs);
  if (page.alive()) page->send().setAutomationRunning(false);
  // A run that pasted the documentation counts even when the screen closed meanwhile.
  if (result.success) {
    logInfo(QStringLiteral("📤 [AUTOMATION] Automation completed successfully"));
    // The callback's mere presence makes sent() true, so the send is completed even if the screen
    // has closed. The guard is asked when the callback runs, not now, and then only the message is
    // dropped.
    co_return RouteOutcome{[page] {
      if (page) page->send().notices().showNativeSuccess();
    }};
  }
  if (!page.alive()) co_return RouteOutcome::notSent();
  const QString error = result.errorMessage.value_or(QString());
  const AppStrings strings = AppStrings::of(&services_.language);
  // The exact other-patient message is tested before the looser search for "cancel", which ignores
  // case: "Run Cancelled" becomes "run cancelled" and matches. Any other text, including an empty
  // one, is reported as a failure.
  if (error == NativeSequenceExecutor::kOtherPatientMessage) {
    logWarning(
        QStringLiteral("📤 [AUTOMATION] Automation stopped: the window shows another "
                       "patient"));
    page->messageBar().show(refuseMovedTarget(QStringLiteral("Sequence run"), strings),
                            QStringLiteral("error"), kFailureDuration);
  } else if (error.toLower().contains(QLatin1String("cancel"))) {
    logInfo(QStringLiteral("📤 [AUTOMATION] Automation cancelled"));
    page->send().notices().showToast(
        QStringLiteral("info"), strings.tr(QStringLiteral("automation.cancelled")),
        strings.tr(QStringLiteral("automation.cancelledByUser")), kCancelDuration);
  } else {
    // The reason is shown and written to the run's own log; a log line keeps its length only.
    logWarning(QStringLiteral("📤 [AUTOMATION] Automation failed: [redacted, %1 characters]")
                   .arg(error.size()));
    page->send().notices().showMessageWith(QStringLiteral("error"),
                                           QStringLiteral("automation.failed"),
                                           {{QStringLiteral("error"), error}}, kFailureDuration);
  }
  // Other-patient stop, cancellation and failure all end here after showing their own message, so
  // the caller completes nothing.
  co_return RouteOutcome::notSent();
}

}  // namespace tirva
