/*
 * Posts a feedback message, on request with the open consultation's form, and reports the outcome
 * as a toast. submit() checks the text and sets sending_; send() then builds the body, fetches the
 * token and posts. While sending_ is set, a further submit() does nothing. sent() is emitted only
 * after a 2xx answer, so a failed attempt leaves the dialog state ready for another try.
 */
#include "app/settings/page/feedback_dialog_state.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/http/http_request.h"
#include "app/recording/form/patient_form_service.h"
#include "app/settings/settings_services.h"
#include "app/ui/toast_sink.h"

#include <QNetworkAccessManager>

namespace tirva {

Json feedbackRequestBody(const QString& message, bool includeOutput, const Json& outputData,
                         const QString& patientId) {
  Json body = Json::object();
  body["message"] = message;
  body["include_output"] = includeOutput;
  // Present even when null, so the body has the same four members with or without a form.
  body["output_data"] = outputData;
  body["patient_id"] = patientId;
  return body;
}

FeedbackDialogState::FeedbackDialogState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services) {}

void FeedbackDialogState::setPatientId(const QString& patientId) {
  if (patientId == patientId_) return;
  patientId_ = patientId;
  emit changed();
}

void FeedbackDialogState::setIncludeOutput(bool includeOutput) {
  if (includeOutput == includeOutput_) return;
  includeOutput_ = includeOutput;
  emit changed();
}

void FeedbackDialogState::notify(const QString& kind, const QString& key) const {
  services_.dependencies().toasts.showToast(kind, strings().tr(key), kNotificationMs);
}

Json FeedbackDialogState::outputData() const {
  if (!includeOutput_) return nullptr;
  try {
    const PatientFormService& form = services_.dependencies().openForm();
    // The form is attached only when it belongs to the patient this feedback names. The test for
    // empty is needed because two empty ids would match each other.
    if (form.patientId().isEmpty() || form.patientId() != patientId_) return nullptr;
    return form.form().toDatabaseMap();
  } catch (...) {
    return nullptr;  // no consultation is open
  }
}

void FeedbackDialogState::submit(const QString& message) {
  if (sending_) return;
  const QString trimmed = message.trimmed();
  if (trimmed.isEmpty()) {
    notify(QStringLiteral("error"), QStringLiteral("feedback.emptyMessage"));
    return;
  }
  sending_ = true;
  emit changed();
  send(this, trimmed);
}

QCoro::Task<> FeedbackDialogState::send(Self self, QString message) {
  const SettingsDependencies& dependencies = self->services_.dependencies();
  // Built before the first await, so it holds the patient and the choice as they were on
  // submitting, whatever the setters change later.
  const Json body =
      feedbackRequestBody(message, self->includeOutput_, self->outputData(), self->patientId_);
  const std::optional<QString> token = co_await dependencies.tokenProvider();
  // If the dialog state is gone by now, nothing is sent.
  if (!self) co_return;
  if (!token || token->isEmpty()) {
    self->notify(QStringLiteral("error"), QStringLiteral("error.authentication"));
    self->sending_ = false;
    emit self->changed();
    co_return;
  }
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(dependencies.httpBase() + QStringLiteral("/give-feedback"));
  request.headers = {{"Authorization", "Bearer " + token->toUtf8()},
                     {"Content-Type", "application/json"}};
  request.body = toJsonBytes(body);
  // Stays empty when no answer arrived. This separates a failed connection, logged in the catch,
  // from an HTTP error, logged further down; both show the same toast.
  std::optional<int> status;
  try {
    // Lives in the coroutine frame, so it lasts until the request has ended.
    QNetworkAccessManager network;
    const HttpResponse response = co_await sendHttpRequest(
        network, dependencies.clock, kRequestLimit, request, QStringLiteral("Feedback"));
    status = response.status;
  } catch (...) {
    // Logs only the type of the error, not its text.
    logWarning(QStringLiteral("[FEEDBACK] Sending failed (%1)")
                   .arg(errorTypeName(std::current_exception())));
  }
  if (!self) co_return;
  self->sending_ = false;
  emit self->changed();
  // Any 2xx counts, so 204 is a success while 302 is an error.
  if (status && *status >= 200 && *status < 300) {
    self->notify(QStringLiteral("success"), QStringLiteral("feedback.success"));
    // Comes last, and self is not used afterwards, since a listener may close the dialog in
    // response.
    emit self->sent();
    co_return;
  }
  if (status) logWarning(QStringLiteral("[FEEDBACK] The backend answered HTTP %1").arg(*status));
  self->notify(QStringLiteral("error"), QStringLiteral("feedback.error"));
}

}  // namespace tirva
