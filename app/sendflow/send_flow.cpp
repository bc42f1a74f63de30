/*
 * Leads a consultation from the first checks to the finished send. prepareSend() saves the form
 * and takes a snapshot of it with its patient binding, checkPracticePatient() reads which patient
 * the practice system shows, and executeSendAction() hands the snapshot to the route of the
 * configured mode. The order matters: a "cdp" send needs the connection and the mappings opened by
 * the check. Screen, form and recording are shared and can change during an await, so they are
 * compared again before the snapshot is taken and before a route writes.
 */
#include "app/sendflow/send_flow.h"

#include "app/config/automation_modes.h"
#include "app/config/cdp_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/consultation/cards/flush_edits_signal.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/send/send_handover.h"
#include "app/core/app_strings.h"
#include "app/core/error_messages.h"
#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/sendflow/inactive_categories.h"
#include "app/sendflow/send_completion.h"
#include "app/sendflow/sequence_route.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>

#include <utility>

namespace tirva {

namespace {

const QString kConfirmation = QStringLiteral("📤 [SEND_CONFIRMATION] ");
const QString kCheck = QStringLiteral("[SEND_CONFIRMATION] ");

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// Gives none whenever the send must not go on; the doctor has then seen a message, unless the
// screen has gone. The save comes before the checks of mode and content, so edits are kept even
// when one of those refuses the send.
QCoro::Task<std::optional<PreparedSend>> SendFlow::prepareSend(
    StateGuard<ConversationPageState> page) {
  SendNotices& notices = page->send().notices();
  // A patient still loading has no row to save to or to send for yet.
  if (page->patientId().isEmpty() || page->ui().isLoading()) {
    logInfo(kConfirmation + QStringLiteral("Patient not ready - nothing is saved or sent"));
    notices.showMessage(QStringLiteral("warning"), QStringLiteral("send.cannotSendPatientNotReady"),
                        kNotReadyDuration);
    co_return std::nullopt;
  }
  // The page's own id is passed, so what is really compared here is the form and the recording
  // with the screen. It comes before the stop and the save, so a mismatch leaves both untouched.
  if (!checkSamePatient(page, page->patientId())) co_return std::nullopt;
  RecordingStateNotifier& recording = services_.recording.recording();
  if (recording.state().state != RecordingState::idle) {
    logInfo(kCheck + QStringLiteral("Force-stopping active recording before send"));
    // Awaited, so that the flush and the save below come after the recording was stopped.
    co_await recording.stop(true);
  }
  logInfo(QStringLiteral(">>> [SEND_CONFIRMATION] Signaling all fields to flush pending edits"));
  // Has to precede the save: edits still pending in the fields would otherwise be missing from the
  // saved row and from the snapshot.
  services_.flushEdits.bump();
  logInfo(QStringLiteral(">>> [SEND_CONFIRMATION] Saving form data to Supabase before export"));
  co_await services_.recording.patientForm().save();
  // The stop and the save both awaited, so the screen may have closed or one of the three may have
  // moved to another patient. The screen is tested first because the comparison uses it.
  if (!page || !checkSamePatient(page, page->patientId())) co_return std::nullopt;
  // Everything the routes write with is taken now, while the patient is checked.
  const PatientFormData form = services_.recording.patientForm().form();
  // The browser record's address comes with the practice check.
  const SendBinding binding{page->patientId(), recording.templateBinding(),
                            services_.recording.icdProvenance().provenance(), std::nullopt};
  logInfo(kConfirmation + QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
          QStringLiteral(": Showing send confirmation dialog"));
  logInfo(kConfirmation + QStringLiteral("Patient loaded: ") +
          flag(!page->ui().patientName().isEmpty()));
  logInfo(kConfirmation + QStringLiteral("Patient ID: ") + page->patientId());
  logInfo(kConfirmation + QStringLiteral("Patient Type: ") +
          (page->ui().isPrivate() ? QStringLiteral("Privat") : QStringLiteral("GKV")));
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(services_.preferences);
  // The callback is optional and concerns only the mode "native".
  if (mode == QLatin1String("native") && services_.warmTargetCache) services_.warmTargetCache();
  // The screen is tested on both sides because loading the mode and checkMode() each await. The
  // short circuit also keeps checkMode() from starting for a screen that has gone.
  if (!page || !(co_await checkMode(page, mode)) || !page) co_return std::nullopt;
  // Asks the snapshot and not the shared form, so the answer is about the data that would be sent.
  if (!form.hasContent()) {
    logInfo(kConfirmation + QStringLiteral("No form data available"));
    page->send().notices().showMessage(QStringLiteral("warning"),
                                       QStringLiteral("error.noDataToSend"), kCheckMessageDuration);
    co_return std::nullopt;
  }
  co_return PreparedSend{mode, form, binding};
}

// Decides whether the mode has what it needs: "cdp" an address and mappings, a non-sequence mode
// nothing, and the rest at least one action. A mode that neither branch recognises is thus held to
// the sequence's rule, in line with the fallback in routeFor().
QCoro::Task<bool> SendFlow::checkMode(StateGuard<ConversationPageState> page, QString mode) {
  logInfo(kCheck + QStringLiteral("Validating automation for mode: ") + mode);
  try {
    if (mode == QLatin1String("cdp")) {
      const std::optional<QString> url =
          co_await services_.preferences.getString(QStringLiteral("cdp_emr_url"));
      const std::optional<QString> mappings =
          co_await services_.preferences.getString(QStringLiteral("cdp_field_mappings"));
      // An empty address counts as missing, while the mappings only have to be present; their
      // content is parsed later in checkBrowserPatient().
      if (!url || url->isEmpty() || !mappings) {
        logInfo(kCheck + QStringLiteral("CDP configuration incomplete"));
        if (page)
          page->send().notices().showMessage(QStringLiteral("warning"),
                                             QStringLiteral("cdp.configIncomplete"),
                                             kCheckMessageDuration);
        co_return false;
      }
      logInfo(kCheck +
              QStringLiteral("CDP configuration validated: URL and field mappings present"));
      co_return true;
    }
    // "cdp" has returned above, so its settings are checked whatever isNonSequenceMode() says
    // about it.
    if (isNonSequenceMode(mode)) {
      logInfo(kCheck +
              QStringLiteral("Direct transfer mode detected - skipping automation sequence "
                             "validation"));
      co_return true;
    }
    const QList<SequenceAction> actions = co_await services_.sequenceSetup.loadSequenceActions();
    if (actions.isEmpty()) {
      logInfo(kCheck + QStringLiteral("No automation sequence configured"));
      if (page)
        page->send().notices().showMessage(QStringLiteral("warning"),
                                           QStringLiteral("error.noAutomationSequence"),
                                           kCheckMessageDuration);
      co_return false;
    }
    logInfo(kCheck + QStringLiteral("Automation sequence loaded: %1 actions").arg(actions.size()));
    co_return true;
  } catch (...) {
    // A check that fails with an error counts as a refusal: the false returned below makes
    // prepareSend() give none.
    const std::exception_ptr error = std::current_exception();
    logWarning(kCheck + QStringLiteral("Error validating automation: ") + describeError(error));
    if (page)
      page->send().notices().showMessageWith(
          QStringLiteral("error"), QStringLiteral("automation.configValidationError"),
          {{QStringLiteral("error"), describeError(error)}}, kCheckMessageDuration);
    co_return false;
  }
}

// None stands for a closed window choice alone. A patient who could not be read gives a check with
// the name unset, so a caller must look at both. The "cdp" branch has no choice to close and so
// does not give none.
QCoro::Task<std::optional<PracticePatientCheck>> SendFlow::checkPracticePatient(
    StateGuard<ConversationPageState> page, QString mode) {
  PracticePatientCheck check;
  if (mode == QLatin1String("cdp")) co_return co_await checkBrowserPatient();
  const PracticeWindowResult window =
      co_await checkPracticeWindow(services_.practiceWindows, page->ui().patientName());
  if (window.cancelled) co_return std::nullopt;
  check.emrPatientName = window.patientName;
  co_return check;
}

// Reads the settings first and connects afterwards, so an incomplete configuration ends before a
// tab is sought. On success the open connection leaves in the result together with the mappings,
// and whoever receives it has to end it. After an error it is ended here, and the result carries
// neither.
QCoro::Task<PracticePatientCheck> SendFlow::checkBrowserPatient() {
  PracticePatientCheck check;
  logInfo(kConfirmation + QStringLiteral("Using CDP patient extraction"));
  std::shared_ptr<CdpClient> client = services_.browserPatient.makeClient();
  try {
    const std::optional<QString> url =
        co_await services_.preferences.getString(CdpConfiguration::kEmrUrlKey);
    const std::optional<QString> stored =
        co_await services_.preferences.getString(CdpConfiguration::kFieldMappingsKey);
    const std::optional<Json> decoded = stored ? parseJson(stored->toUtf8()) : std::nullopt;
    const CategoryList categories = co_await services_.categories.value();
    // The two transcripts belong to no category, so they are allowed by name; otherwise the filter
    // below would drop their mappings as soon as one category exists.
    QSet<QString> allowed{QStringLiteral("transcript"), QStringLiteral("temporaryTranscript")};
    for (const CategoryConfiguration& category : categories) allowed.insert(category.categoryKey);
    BrowserFieldMappings mappings;
    if (decoded && decoded->is_object()) {
      for (const auto& [name, selector] : decoded->items()) {
        const QString key = QString::fromStdString(name);
        // An empty category list switches the filter off, as it does in inactiveCategoryFields();
        // otherwise only the transcripts' mappings would survive.
        if (!categories.isEmpty() && !allowed.contains(key)) continue;
        // A selector that is not text is kept as an empty one, so its key still appears in the
        // mappings.
        mappings.insert(key, selector.is_string() ? selector.get<QString>() : QString());
      }
    }
    if (!categories.isEmpty())
      logInfo(QStringLiteral("[CDP] Validated %1 field mappings against user categories")
                  .arg(mappings.size()));
    if (!url || url->isEmpty() || !decoded || !decoded->is_object())
      throw TirvaError(QStringLiteral("CDP configuration incomplete"));
    const bool connected = co_await client->connectToTab(*url);
    if (!connected) throw TirvaError(QStringLiteral("Failed to connect to browser tab"));
    check.cdpConnected = true;
    // extractPatientName() is given no client, so the new connection is made the active one before
    // the name is read.
    services_.browserPatient.active.set(client);
    check.emrPatientName = co_await services_.browserPatient.validator.extractPatientName();
    // The record the doctor is asked about: the send fills it only while the tab shows it.
    check.tabAddress = co_await client->currentUrl();
    logInfo(kConfirmation + QStringLiteral("CDP extraction result: ") +
            (check.emrPatientName ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED")));
    // Moved only after the last step that can fail: the move leaves `client` empty, and the
    // handler below still calls it.
    check.browser = std::move(client);
    check.cdpFieldMappings = std::move(mappings);
  } catch (...) {
    logWarning(kConfirmation + QStringLiteral("Error with CDP connection: ") +
               describeError(std::current_exception()));
    client->disconnect();
  }
  co_return check;
}

// Works on its own copy, so the shared form keeps the texts blanked here. The categories are asked
// for when the send runs, not when it was prepared.
QCoro::Task<PatientFormData> SendFlow::withoutInactiveCategories(PatientFormData form) {
  // Awaited outside the loop: GCC 12 ends a temporary awaited in a range-for too early.
  const CategoryList categories = co_await services_.categories.value();
  QSet<QString> active;
  for (const CategoryConfiguration& category : categories) active.insert(category.categoryKey);
  const QStringList inactive = inactiveCategoryFields(form, active);
  if (!inactive.isEmpty()) {
    // Names the keys only; the texts themselves are patient data.
    logInfo(QStringLiteral("📤 [AUTOMATION] Blanking fields without active category before "
                           "send: ") +
            inactive.join(QStringLiteral(", ")));
  }
  co_return blankInactiveCategories(form, active);
}

// True only while the screen, the form, the recording and the send's own binding name one patient.
// With screen and binding on patient 12 and the form already on 13, the send is refused with a
// message. The screen is used without a test, so a caller must know that it still lives.
bool SendFlow::checkSamePatient(const StateGuard<ConversationPageState>& page,
                                const QString& boundPatient) {
  const QString& pagePatient = page->patientId();
  const bool same = pagePatient == boundPatient &&
                    services_.recording.patientForm().patientId() == pagePatient &&
                    services_.recording.recording().state().patientId == pagePatient;
  if (same) return true;
  logWarning(kConfirmation +
             QStringLiteral("Send refused: the screen, the form and the recording are bound to "
                            "different patients"));
  page->send().notices().showMessage(QStringLiteral("error"),
                                     QStringLiteral("send.patientMismatch"), kMismatchDuration);
  return false;
}

// The sequence route is the fallback, so "native" and unknown modes end there. A mode added here
// also needs its flag in executeSendAction(), or the log there will call it native.
SendRoute& SendFlow::routeFor(const QString& mode) {
  if (mode == QLatin1String("word_com")) return services_.routes.wordProcessor;
  if (isFileTransferMode(mode)) return services_.routes.fileTransfer;
  if (mode == QLatin1String("api")) return services_.routes.api;
  if (mode == QLatin1String("cdp")) return services_.routes.browser;
  return services_.routes.sequence;
}

// Carries out a confirmed send. The mode is loaded again here instead of being taken from the
// preparation, so the stored setting of this moment picks the route.
QCoro::Task<> SendFlow::executeSendAction(StateGuard<ConversationPageState> page,
                                          SendAction action) {
  // The send's browser connection ends with the send, whichever way the send ends.
  std::shared_ptr<CdpClient> browser = action.browser;
  // Can run twice, once after the route and once from the guard. The exchange empties the pointer
  // before the call, so the connection is ended a single time, and a send without a browser passes
  // through unharmed.
  const auto endBrowser = [&browser] {
    if (browser) std::exchange(browser, nullptr)->disconnect();
  };
  const auto endBrowserOnExit = qScopeGuard(endBrowser);
  logInfo(QStringLiteral("📤 [AUTOMATION] ConversationPage: executeSendAction called"));
  logInfo(QStringLiteral("📤 [AUTOMATION] Patient loaded: ") +
          flag(action.patientName && !action.patientName->isEmpty()));
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(services_.preferences);
  // Read before the route runs, so that no preference has to be loaded between the delivery and
  // the update of the patient's row.
  const std::chrono::minutes expiry = co_await services_.completion.postSendExpiration();
  const bool file = isFileTransferMode(mode);
  const bool api = mode == QLatin1String("api");
  const bool cdp = mode == QLatin1String("cdp");
  const bool word = mode == QLatin1String("word_com");
  logInfo(QStringLiteral("📤 [AUTOMATION] Automation mode: ") + mode);
  logInfo(
      QStringLiteral("📤 [AUTOMATION] Mode flags - FileTransfer: %1, API: %2, CDP: %3, "
                     "Word: %4, Native: %5")
          .arg(flag(file), flag(api), flag(cdp), flag(word), flag(!file && !api && !cdp && !word)));
  try {
    // Consumes the action's form; from here on only the blanked copy is used.
    PatientFormData form = co_await withoutInactiveCategories(std::move(action.form));
    // Confirmed: the send goes on while the screen lives, also when it left the stack.
    if (!page.alive()) co_return;
    // Catches a mode that became "cdp" after the check, as well as a check that could not connect:
    // in both cases there is nothing to fill the record through.
    if (cdp && (!browser || !action.cdpFieldMappings))
      throw TirvaError(QStringLiteral("CDP connection or field mappings not available"));
    // The dialog and the blanking awaited: the form may have been bound to another patient.
    if (!checkSamePatient(page, action.binding.patientId)) co_return;
    // A named request: GCC 12 mishandles aggregate temporaries inside an awaited call.
    RouteRequest request{page,
                         std::move(form),
                         action.patientName,
                         browser,
                         action.cdpFieldMappings,
                         action.windowHandle,
                         std::move(action.binding),
                         std::move(action.practicePatientName)};
    // Copied while the comparison above still holds, so the row updated after the send belongs to
    // the patient it was for, even if the screen changes while the route works.
    const QString patientId = page->patientId();
    RouteOutcome outcome = co_await routeFor(mode).send(std::move(request));
    // The browser is released before the row is written and the screen is left; the guard remains
    // for the early returns and the errors.
    endBrowser();
    // An unsent outcome ends here without a new expiry, a success message or the way home. Telling
    // the doctor why is left to the route.
    if (!outcome.sent()) co_return;
    // A delivered send is recorded on the patient's row even when the screen closed meanwhile.
    co_await services_.completion.afterSend(page, patientId, expiry,
                                            std::move(outcome.showSuccess));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // The log gets the type alone, while the localized text goes to the doctor below; an error's
    // own text could hold patient data.
    logWarning(QStringLiteral("📤 [AUTOMATION] Error executing automation: ") +
               errorTypeName(error));
    // The running mark goes off while the screen lives; the page still asks it.
    if (!page.alive()) co_return;
    page->send().setAutomationRunning(false);
    page->send().notices().showMessageWith(
        QStringLiteral("error"), QStringLiteral("error.automationError"),
        {{QStringLiteral("error"),
          localizedErrorMessage(AppStrings::of(&services_.practiceWindows.language), error)}},
        kErrorDuration);
  }
}

// Only passes the screen to the callback among the services, which keeps this class independent of
// how the report is mailed.
QCoro::Task<> SendFlow::runReportEmail(StateGuard<ConversationPageState> page) {
  co_await services_.reportEmail(page);
}

}  // namespace tirva
