/*
 * Keeps one send confirmation waiting as a coroutine until the doctor decides. The caller awaits
 * ask(), which stores the inputs, opens the dialog and suspends; send(), cancel() and dismiss()
 * each end in finish(), which closes the dialog and resumes that caller with a hand-over or with
 * none. The stored inputs carry a shared browser client, which is either passed on inside the
 * hand-over or disconnected before the answer goes out. Calls made while the dialog is closed do
 * nothing.
 */
#include "app/consultation/send/send_documentation_dialog.h"

#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"

namespace tirva {

namespace {

const QString kLogPrefix = QStringLiteral("📤 [SEND_CONFIRMATION] ");

}  // namespace

SendDocumentationDialogState::SendDocumentationDialogState(const Clock& clock,
                                                           const LanguageState& language,
                                                           QObject* parent)
    : QObject(parent), clock_(clock), language_(language) {}

QCoro::Task<std::optional<SendAction>> SendDocumentationDialogState::ask(SendDialogInputs inputs) {
  // An earlier caller still waiting gets none here. This must precede the new inputs, because
  // finish() clears the browser held in them.
  dismiss();  // one confirmation at a time
  inputs_ = std::move(inputs);
  sendAnyway_ = false;
  open_ = true;
  // The answer is requested before the signals, so a slot that sends or cancels at once meets a
  // question already asked.
  QCoro::Task<std::optional<SendAction>> answer = answer_.ask();
  emit openChanged();
  // Emitted even if the flag was false before, because sendAllowed shares this signal and also
  // depends on the new patientMatches.
  emit sendAnywayChanged();
  co_return co_await std::move(answer);
}

QString SendDocumentationDialogState::warningText() const {
  if (inputs_.patientMatches) return {};
  const AppStrings strings = AppStrings::of(&language_);
  const QString current =
      inputs_.ui.patientName.isEmpty() ? QStringLiteral("Unknown") : inputs_.ui.patientName;
  // Only a missing name counts as no patient; a name that is present but empty gets the mismatch
  // text.
  if (!inputs_.emrPatientName) {
    return translateWithParams(strings, QStringLiteral("conversation.noPVSPatientWarning"),
                               {{QStringLiteral("currentPatient"), current}});
  }
  return translateWithParams(strings, QStringLiteral("conversation.patientMismatchWarning"),
                             {{QStringLiteral("pvsPatient"), *inputs_.emrPatientName},
                              {QStringLiteral("currentPatient"), current}});
}

void SendDocumentationDialogState::setSendAnyway(bool sendAnyway) {
  if (sendAnyway_ == sendAnyway) return;
  sendAnyway_ = sendAnyway;
  emit sendAnywayChanged();
}

void SendDocumentationDialogState::send() {
  if (!open_) return;
  // A blocked send leaves the dialog open and the caller waiting, so the doctor can still tick the
  // override and send again.
  if (!sendAllowed()) {
    logInfo(kLogPrefix + logTime() + QStringLiteral(": Send BLOCKED due to patient mismatch"));
    logInfo(kLogPrefix + QStringLiteral("Patient mismatch details omitted from logs"));
    logInfo(kLogPrefix + QStringLiteral("Security check: ❌ FAILED"));
    return;
  }
  SendAction action;
  if (!inputs_.ui.patientName.isEmpty()) action.patientName = inputs_.ui.patientName;
  // The lines go into a copy, so the form kept in the inputs stays without them.
  action.form = inputs_.lines.applyTo(inputs_.form, AppStrings::of(&language_));
  if (inputs_.cdpConnected) {
    // The hand-over takes its own reference, which keeps the client alive when finish() drops the
    // dialog's one.
    action.browser = inputs_.browser;
    action.cdpFieldMappings = inputs_.cdpFieldMappings;
  } else if (releaseBrowser()) {
    logInfo(kLogPrefix + QStringLiteral("Unconnected CDP client released before send"));
  }
  action.windowHandle = inputs_.windowHandle;
  action.binding = inputs_.binding;
  action.practicePatientName = inputs_.emrPatientName;
  finish(std::move(action));
}

void SendDocumentationDialogState::cancel() {
  if (!open_) return;
  logInfo(kLogPrefix + logTime() + QStringLiteral(": User CANCELLED sending data"));
  logInfo(kLogPrefix + QStringLiteral("Patient loaded: ") +
          (inputs_.ui.patientName.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));
  logInfo(kLogPrefix + QStringLiteral("Reason: User clicked cancel"));
  if (releaseBrowser()) logInfo(kLogPrefix + QStringLiteral("CDP connection cleaned up on cancel"));
  finish(std::nullopt);
}

void SendDocumentationDialogState::dismiss() {
  if (!open_) return;
  logInfo(kLogPrefix + QStringLiteral("Dialog closed without sending"));
  if (releaseBrowser()) logInfo(kLogPrefix + QStringLiteral("CDP connection cleaned up on cancel"));
  finish(std::nullopt);
}

void SendDocumentationDialogState::close() {
  dismiss();
}

// Clearing open_ first makes a send, cancel or dismiss triggered by openChanged return early, so
// the question is answered once. The reset only drops a reference; paths that give up the
// connection must call releaseBrowser() beforehand.
void SendDocumentationDialogState::finish(std::optional<SendAction> action) {
  // The dialog is closed before the hand-over runs on.
  open_ = false;
  inputs_.browser.reset();
  emit openChanged();
  answer_.answer(std::move(action));
}

bool SendDocumentationDialogState::releaseBrowser() {
  // Emptying the member before disconnecting means a second call finds nothing and returns false,
  // while the local pointer keeps the client alive during disconnect().
  const std::shared_ptr<CdpClient> browser = std::exchange(inputs_.browser, nullptr);
  if (!browser) return false;
  browser->disconnect();
  return true;
}

QString SendDocumentationDialogState::logTime() const {
  return clock_.now().toString(Qt::ISODateWithMs);
}

}  // namespace tirva
