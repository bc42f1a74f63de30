/*
 * Sends a prepared patient form through the provider that the loaded configuration names. The
 * entry method loads the configuration, prepares the form and decrypts the patient's identity,
 * then hands over to one branch per provider. The Duria branch loops between the sender and a
 * question to the doctor, and parks unfinished topics by patient id for a later send; the T2med
 * branch makes one call with one result. Success comes back as an outcome holding a callback that
 * shows the message later. The screen can close during a wait, so the page guard is tested before
 * the page is used again.
 */
#include "app/sendflow/api_send_route.h"

#include "app/config/api_integration_configuration.h"
#include "app/connectors/rest/duria_casefile_sender.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/icd_provenance.h"
#include "app/sendflow/export_inputs.h"
#include "app/ui/dialog_host.h"

namespace tirva {

namespace {

QString countsOf(int written, int attempted) {
  return QString::number(written) + u'/' + QString::number(attempted);
}

}  // namespace

QCoro::Task<RouteOutcome> ApiSendRoute::send(RouteRequest request) {
  const StateGuard<ConversationPageState> page = request.page;
  logInfo(QStringLiteral("📤 [API] Starting API export..."));
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(services_.preferences);
  // Loading may have outlasted the screen, and the preparation below reads the page's state.
  if (!page.alive()) co_return RouteOutcome::notSent();
  if (!config || !config->isConfigured()) {
    logWarning(QStringLiteral("📤 [API] API configuration missing or invalid"));
    showToast(page, QStringLiteral("error"), QStringLiteral("export.configMissing"),
              AppStrings::of(&services_.language).tr(QStringLiteral("export.apiConfigureSettings")),
              kShortDuration);
    co_return RouteOutcome::notSent();
  }
  // A failing preparation is the send flow's to report.
  const PatientFormData prepared =
      prepareExportFormData(request.form, page->ui().state(), request.binding.icdProvenance);
  // From here on an exception ends as a toast and a send that does not count; the preparation
  // above stays outside so that its exceptions reach the caller.
  try {
    const std::optional<ExportPatientIdentity> identity =
        co_await services_.patients.decryptExportPatient(page);
    // A missing identity has already been explained by decryptExportPatient's own toast, so no
    // second one follows.
    if (!identity || !page.alive()) co_return RouteOutcome::notSent();
    if (config->activeProvider == ApiProvider::duria)
      co_return co_await sendToDuria(page, prepared, identity->patientId, *config->duria);
    co_return co_await sendToT2med(page, prepared, identity->patientId, *config->t2med);
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logWarning(QStringLiteral("📤 [API] Error during API export: ") + error);
    showToast(page, QStringLiteral("error"), QStringLiteral("export.failed"),
              AppStrings::of(&services_.language).tr(QStringLiteral("common.error")) +
                  QStringLiteral(": ") + error,
              kShortDuration);
  }
  co_return RouteOutcome::notSent();
}

QCoro::Task<RouteOutcome> ApiSendRoute::sendToDuria(StateGuard<ConversationPageState> page,
                                                    PatientFormData form, QString patientNumber,
                                                    DuriaConfiguration configuration) {
  const QString patientId = page->patientId();
  // What an earlier send of this patient left unsent is all this one sends.
  PendingCasefiles pending = pending_.take(patientId);
  // A patient without a parked entry gets a default one, so this stays empty and the sender
  // receives no topic limit.
  std::optional<QStringList> only;
  if (!pending.unsent.isEmpty()) only = pending.unsent;
  for (;;) {
    const DuriaSendResult result =
        co_await services_.duria.send(form, patientNumber, configuration, only);
    // Only an unlimited round sets the total, because a retry attempts just the topics left over.
    // With 5 attempted and 2 failed, a retry that writes one of the 2 leaves 4 written, 1 unsent
    // and the total still 5, logged as "4/5".
    if (!only) pending.attempted = result.attempted;
    pending.written += result.written;
    // Replaced, not appended: a retry was given exactly the topics unsent before it, so its
    // failures are the whole remainder.
    pending.unsent = result.failedTopics();
    // Handled before the test for written topics, which would otherwise report an empty form as a
    // failed export.
    if (result.attempted == 0) {
      logInfo(QStringLiteral("📤 [API] Duria: no mapped, non-empty category to send"));
      showToast(
          page, QStringLiteral("info"), QStringLiteral("api.config.duriaTitle"),
          AppStrings::of(&services_.language).tr(QStringLiteral("api.config.duriaSendNothing")),
          kShortDuration);
      co_return RouteOutcome::notSent();
    }
    // Looks at the topics written in all rounds together. A retry that writes nothing therefore
    // still leads to the question below when an earlier round wrote something.
    if (pending.written.isEmpty()) {
      logWarning(QStringLiteral("📤 [API] Duria: all topics failed"));
      showToast(
          page, QStringLiteral("error"), QStringLiteral("export.failed"),
          AppStrings::of(&services_.language).tr(QStringLiteral("api.config.duriaSendFailed")),
          kFailureDuration);
      co_return RouteOutcome::notSent();
    }
    logInfo(QStringLiteral("📤 [API] Duria: ") +
            countsOf(static_cast<int>(pending.written.size()), pending.attempted) +
            QStringLiteral(" topics written"));
    if (pending.unsent.isEmpty()) co_return completedDuria(page, pending);
    // The question belongs to the screen; the doctor's answer goes on while the screen lives.
    const std::optional<DuriaRetryChoice> choice = page ? co_await askRetry(pending) : std::nullopt;
    // The written topics are parked along with the unsent ones, so the counts carry on when a
    // later send of this patient takes the entry up again.
    if (!choice || !page.alive()) {
      pending_.insert(patientId, pending);
      co_return RouteOutcome::notSent();
    }
    if (*choice == DuriaRetryChoice::acceptUnsent) {
      logInfo(QStringLiteral("📤 [API] Duria: finished with ") +
              QString::number(pending.unsent.size()) + QStringLiteral(" topic(s) unsent"));
      co_return completedDuria(page, pending);
    }
    // Any other answer means one more round, limited to what is still missing.
    only = pending.unsent;
  }
}

// The reference must stay valid while the dialog is open; it does because sendToDuria holds the
// value in its own frame and awaits this task at once.
QCoro::Task<std::optional<DuriaRetryChoice>> ApiSendRoute::askRetry(
    const PendingCasefiles& pending) {
  const QString message = translateWithParams(
      AppStrings::of(&services_.language), QStringLiteral("api.config.duriaSendPartial"),
      {{QStringLiteral("sent"), QString::number(pending.written.size())},
       {QStringLiteral("total"), QString::number(pending.attempted)},
       {QStringLiteral("failed"), pending.unsent.join(QStringLiteral(", "))}});
  auto* state = new DuriaRetryState(message, pending.unsent);
  // The result task is obtained before the state is handed to the dialog host, so this method need
  // not touch the state again once the dialog is up. If the host declines, the state still belongs
  // here and is deleted.
  QCoro::Task<std::optional<DuriaRetryChoice>> choice = state->result();
  if (!services_.dialogs.showDialog(state, DuriaRetryState::kDialogFile)) {
    delete state;
    co_return std::nullopt;
  }
  co_return co_await std::move(choice);
}

// Written casefiles count even when the screen closed meanwhile; only the message needs it.
RouteOutcome ApiSendRoute::completedDuria(StateGuard<ConversationPageState> page,
                                          const PendingCasefiles& pending) {
  // The callback can run after the sending coroutine and its pending topics are gone, so it
  // captures this copy instead of a reference.
  const DuriaSendSummary summary{pending.attempted, static_cast<int>(pending.written.size()),
                                 pending.unsent};
  return RouteOutcome{[page, summary] {
    if (page) page->send().notices().showDuriaSuccess(summary);
  }};
}

QCoro::Task<RouteOutcome> ApiSendRoute::sendToT2med(StateGuard<ConversationPageState> page,
                                                    PatientFormData form, QString patientNumber,
                                                    T2medConfiguration configuration) {
  const ExportResult result =
      co_await exportToT2med(services_.t2med, form, patientNumber,
                             {configuration.ebmKuerzel, configuration.privatKuerzel,
                              configuration.icdDescriptionMode, configuration.treatWarningAsError});
  // A refusal arrives as a result and is explained here; an exception passes up to the catch in
  // send.
  if (!result.success) {
    logWarning(QStringLiteral("📤 [API] T2Med export refused: ") + result.error.value_or(QString()));
    if (!page) co_return RouteOutcome::notSent();
    const AppStrings strings = AppStrings::of(&services_.language);
    // When the result has no description of its own, the general error text stands in.
    showToast(
        page, QStringLiteral("error"), QStringLiteral("export.failed"),
        describeExportResult(result, strings).value_or(strings.tr(QStringLiteral("common.error"))),
        kFailureDuration);
    co_return RouteOutcome::notSent();
  }
  logInfo(QStringLiteral("📤 [API] T2Med export completed"));
  co_return RouteOutcome{[page, result] {
    if (page) page->send().notices().showT2medSuccess(result);
  }};
}

// The title arrives as a translation key and is looked up here, while the text must already be
// translated.
void ApiSendRoute::showToast(const StateGuard<ConversationPageState>& page, const QString& kind,
                             const QString& titleKey, const QString& text,
                             std::chrono::milliseconds duration) const {
  if (!page) return;
  page->send().notices().showToast(kind, AppStrings::of(&services_.language).tr(titleKey), text,
                                   duration);
}

}  // namespace tirva
