/*
 * Drives the send control: a press or a request from the recording starts a send, and a long
 * enough slide starts the report e-mail. Both go through one runner that lets each kind run once
 * at a time and catches what the work throws. The send itself prepares the form, then either
 * transfers at once or checks the practice patient and asks the doctor first. The screen can go
 * away during each await, so guards are tested before the state is used again. Form and screen
 * changes keep the derived flags current, and their signals fire only when a value flips.
 */
#include "app/consultation/send/send_control_state.h"

#include "app/codes/documentation_fields.h"
#include "app/config/automation_modes.h"
#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/consultation_send_flow.h"
#include "app/consultation/send/send_documentation_dialog.h"
#include "app/consultation/send/send_handover.h"
#include "app/core/error_messages.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/transfer/export_patient_identity.h"
#include "app/ui/target_guard.h"

#include <algorithm>

namespace tirva {

namespace {

const QString kSendLogPrefix = QStringLiteral("📤 [SEND_CONFIRMATION] ");

QString yesNo(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

bool hasSendableDocumentation(const PatientFormData& form) {
  const QList<QPair<QString, QString>> fields = textFieldMap(form);
  return std::any_of(fields.cbegin(), fields.cend(), [](const QPair<QString, QString>& field) {
    // Empty lists and objects stored as text count as no content, so a form holding only " [] " is
    // not sendable.
    const QString text = field.second.trimmed();
    return !text.isEmpty() && text != QLatin1String("[]") && text != QLatin1String("{}");
  });
}

// The page is the QObject parent, and this object is the parent of both dialogs. `sendable_`
// starts from the current form, so the first form change signals only if the answer really
// differs.
SendControlState::SendControlState(ConversationPageState& page, ConsultationServices& services)
    : QObject(&page),
      page_(page),
      services_(services),
      notices_(page, page.messageBar(), services.toasts, services.language),
      sendDialog_(new SendDocumentationDialogState(services.clock, services.language, this)),
      reportDialog_(new ReportEmailDialogState(this)),
      sendable_(hasSendableDocumentation(services.recording.patientForm().form())) {
  connect(&services.recording.patientForm(), &PatientFormService::formChanged, this, [this] {
    const bool sendable = hasSendableDocumentation(services_.recording.patientForm().form());
    if (sendable == sendable_) return;
    sendable_ = sendable;
    emit sendableChanged();
  });
  connect(&page.ui(), &ConversationUiNotifier::changed, this,
          &SendControlState::updatePatientNumberMissing);
  // The recording's send request runs the send once, on the one screen that acts on the
  // session: it is cleared before the send starts, so the state changes of the send itself do
  // not see it again, and a covered screen neither clears nor takes it.
  RecordingStateNotifier& recording = services.recording.recording();
  connect(&recording, &RecordingStateNotifier::stateChanged, this, [this, &recording] {
    if (recording.state().pendingAction != RecordingAction::shouldShowSendDialog) return;
    if (!page_.actsOnSession()) return;
    logInfo(QStringLiteral("ConversationPage: shouldShowSendDialog action triggered"));
    recording.clearPendingAction();
    sendConfirmation();
  });
}

SendControlState::~SendControlState() = default;

bool SendControlState::sendable() const {
  return sendable_;
}

QObject* SendControlState::sendDialogObject() {
  return sendDialog_;
}

QObject* SendControlState::reportDialogObject() {
  return reportDialog_;
}

void SendControlState::setTransferMode(const QString& mode) {
  transferMode_ = mode;
  updatePatientNumberMissing();
}

// Depends on both the transfer mode and the screen's state, so it is called when either changes.
void SendControlState::updatePatientNumberMissing() {
  const ConversationUiState& ui = page_.ui().state();
  // A name that could not be read is no identifier.
  const bool missing = isFileTransferMode(transferMode_) && ui.nameError.isEmpty() &&
                       lacksExportPatientNumber(ui.patientName);
  if (missing == patientNumberMissing_) return;
  patientNumberMissing_ = missing;
  emit patientNumberMissingChanged();
}

// A page that is still loading counts as ready even without a patient id, so a press then is not
// turned away here.
bool SendControlState::patientReady() const {
  return !page_.patientId().isEmpty() || page_.ui().isLoading();
}

void SendControlState::press() {
  if (!patientReady()) {
    notices_.showMessage(QStringLiteral("warning"),
                         QStringLiteral("send.cannotSendPatientNotReady"), kNotReadyDuration);
    return;
  }
  // The readiness check above covers presses only; a request from the recording enters at
  // `sendConfirmation` directly.
  sendConfirmation();
}

void SendControlState::sendConfirmation() {
  // Presses and the recording's requests share the `sending_` flag, so one that arrives during a
  // send of either origin is ignored.
  runOnce(this, &SendControlState::sending_, QStringLiteral("[SEND] A send"),
          [this] { return handOver(this, *services_.send.flow); });
}

void SendControlState::dragBy(double dx) {
  // Each step is clamped, not just the end result: moving by half of kDragScale gives 0.5, a
  // further full kDragScale gives 1.0 and not 1.5. Pulling back after overshooting therefore takes
  // effect at once.
  setSlideProgress(std::clamp(slideProgress_ + dx / kDragScale, 0.0, 1.0));
}

void SendControlState::endDrag() {
  // Decided before the reset below, which overwrites the progress. Stopping exactly on the
  // threshold does not start the report.
  const bool report = slideProgress_ > kReportThreshold;
  setSlideProgress(0.0);
  if (!report) return;
  if (!patientReady()) {
    notices_.showMessage(QStringLiteral("warning"),
                         QStringLiteral("send.cannotSendPatientNotReady"), kNotReadyDuration);
    return;
  }
  runOnce(this, &SendControlState::reporting_, QStringLiteral("[ReportEmail] A report e-mail"),
          [this] { return services_.send.flow->runReportEmail(&page_); });
}

void SendControlState::cancelDrag() {
  setSlideProgress(0.0);
}

void SendControlState::setSlideProgress(double progress) {
  // qFuzzyCompare is relative and does not work against 0, where the slide rests; adding 1 to both
  // sides makes the comparison meaningful there.
  if (qFuzzyCompare(1.0 + slideProgress_, 1.0 + progress)) return;
  slideProgress_ = progress;
  emit slideProgressChanged();
}

void SendControlState::setAutomationRunning(bool running) {
  if (automationRunning_ == running) return;
  automationRunning_ = running;
  emit automationRunningChanged();
}

// `busy` points to the flag of the kind of work, so a send and a report e-mail do not block each
// other. `work` is taken by value, which keeps the callable in the coroutine frame while its task
// is awaited.
QCoro::Task<> SendControlState::runOnce(Self self, bool SendControlState::*busy,
                                        QString whatIsRunning,
                                        std::function<QCoro::Task<>()> work) {
  if (self.get()->*busy) {
    logInfo(whatIsRunning + QStringLiteral(" is already running; the new request is ignored"));
    co_return;
  }
  // No await lies between the test and this line, so a second request cannot slip in between.
  self.get()->*busy = true;
  emit self->busyChanged();
  try {
    co_await work();
  } catch (...) {
    // Catching here also lets the code below run after a failure; otherwise the flag would stay on
    // and block every later request of this kind.
    if (self) self->showUnexpectedError(std::current_exception());
  }
  // The flag goes off while the state lives, also when the send left the page: it is still
  // asked until the page goes.
  if (!self.alive()) co_return;
  self.get()->*busy = false;
  emit self->busyChanged();
}

// Runs prepare, check, question and transfer in that order; a step that answers none ends the send
// without a further message from here.
QCoro::Task<> SendControlState::handOver(Self self, ConsultationSendFlow& flow) {
  // A guard of its own for the page, because the flow's steps hold the page and not this control.
  const StateGuard<ConversationPageState> page(&self->page_);
  const std::optional<PreparedSend> prepared = co_await flow.prepareSend(page);
  // `self` is tested before the answer, since the screen may have closed during the await and
  // nothing of it may be read then.
  if (!self || !prepared) co_return;
  if (isDirectTransferMode(prepared->mode)) {
    logInfo(kSendLogPrefix + QStringLiteral("Direct transfer mode - skipping confirmation dialog"));
    SendAction action;
    if (!page->ui().patientName().isEmpty()) action.patientName = page->ui().patientName();
    // With no dialog in between, the consent and duration lines are added here; on the other path
    // they travel to the dialog in its inputs.
    action.form =
        self->sendLines().applyTo(prepared->form, AppStrings::of(&self->services_.language));
    action.binding = prepared->binding;
    co_await flow.executeSendAction(page, std::move(action));
    co_return;
  }
  std::optional<PracticePatientCheck> check =
      co_await flow.checkPracticePatient(page, prepared->mode);
  if (!self || !check) co_return;
  SendDialogInputs inputs = self->dialogInputs(*prepared, std::move(*check));
  // Asked only now because another screen may have covered this one while the patient was checked.
  if (self->refusedWhileCovered(QStringLiteral("Send"))) {
    // The connection opened for the check would have gone to the dialog. No dialog takes it over
    // here, so it is closed.
    if (inputs.browser) inputs.browser->disconnect();
    co_return;
  }
  std::optional<SendAction> action = co_await self->sendDialog_->ask(std::move(inputs));
  // Without an action from the dialog nothing is transferred.
  if (!self || !action) co_return;
  co_await flow.executeSendAction(page, std::move(*action));
}

bool SendControlState::isShown() const {
  return page_.isShown();
}

SendLines SendControlState::sendLines() const {
  // Read at the time of the call, so the lines carry the consent and elapsed time as they stand
  // after the preparation, not values stored with the prepared form.
  return SendLines{page_.consentGiven(), page_.showDurationDocumentation(),
                   services_.recording.recording().state().elapsed};
}

SendDialogInputs SendControlState::dialogInputs(const PreparedSend& prepared,
                                                PracticePatientCheck check) const {
  SendDialogInputs inputs;
  inputs.ui = page_.ui().state();
  // Must run before the next line, which moves the detected name out of `check`.
  inputs.patientMatches = patientNamesMatch(inputs.ui.patientName, check.emrPatientName);
  inputs.emrPatientName = std::move(check.emrPatientName);
  inputs.icdLine = icdLine(prepared.form.icd, AppStrings::of(&services_.language));
  inputs.cdpConnected = check.cdpConnected;
  inputs.browser = std::move(check.browser);
  inputs.cdpFieldMappings = std::move(check.cdpFieldMappings);
  inputs.form = prepared.form;
  inputs.binding = prepared.binding;
  // Replaces the address copied with the binding by the one the check read, also when the check
  // has none.
  inputs.binding.tabAddress = check.tabAddress;
  inputs.lines = sendLines();
  inputs.windowHandle = page_.parameters().emrWindowHandle;
  // Whether the names matched, never the names themselves.
  logInfo(kSendLogPrefix + QStringLiteral("Patient verification:"));
  logInfo(kSendLogPrefix + QStringLiteral("- EMR patient name: ") +
          (inputs.emrPatientName ? QStringLiteral("[detected]") : QStringLiteral("None detected")));
  logInfo(kSendLogPrefix + QStringLiteral("- Current patient loaded: ") +
          yesNo(!inputs.ui.patientName.isEmpty()));
  logInfo(kSendLogPrefix + QStringLiteral("- Patient match: ") +
          (inputs.patientMatches ? QStringLiteral("✅ MATCH") : QStringLiteral("❌ MISMATCH")));
  logInfo(kSendLogPrefix +
          QStringLiteral("ICD codes: %1").arg(parseCodeEntries(prepared.form.icd).size()));
  return inputs;
}

QCoro::Task<std::optional<ReportEmailRequest>> SendControlState::askReportEmail(
    ReportEmailDialogInputs inputs) {
  // The order matters: a page that is not shown gives none silently, and only a shown but covered
  // page goes on to the second test, which puts a message on its bar.
  if (!page_.isShown() || refusedWhileCovered(QStringLiteral("Report e-mail")))
    co_return std::nullopt;
  co_return co_await reportDialog_->ask(std::move(inputs));
}

bool SendControlState::refusedWhileCovered(const QString& action) {
  // A question is modal over the whole window: a screen another screen covers asks nothing,
  // and says why on its own bar.
  if (page_.isTopRoute()) return false;
  page_.messageBar().show(refuseMovedTarget(action, AppStrings::of(&services_.language)),
                          QStringLiteral("error"), kNotReadyDuration);
  return true;
}

void SendControlState::showUnexpectedError(const std::exception_ptr& error) {
  // Only the type of the error goes to the log; the localized text is for the message bar.
  logWarning(QStringLiteral("[SEND] The send flow ended with an unexpected error: ") +
             errorTypeName(error));
  // The error is already logged at this point, so a hidden page loses only the message.
  if (!page_.isShown()) return;
  page_.messageBar().show(localizedErrorMessage(AppStrings::of(&services_.language), error),
                          QStringLiteral("error"), kNotReadyDuration);
}

void SendControlState::dispose() {
  sendDialog_->close();
  reportDialog_->cancel();
}

}  // namespace tirva
