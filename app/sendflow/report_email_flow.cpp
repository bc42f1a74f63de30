/*
 * Carries a report e-mail from the stored last report to the password shown on the screen. Address
 * and time live in a custom field of the shared form, the password in the secure store under a key
 * made from the patient's id. run() reads the form before its first await, collects what the
 * dialog offers, sends, and then writes both places back. Form and screen can change during an
 * await, so the form is compared with the patient's id before it is touched and the screen is
 * tested again before it is used.
 */
#include "app/sendflow/report_email_flow.h"

#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/screen/doctor_name_history.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"
#include "app/recording/form/patient_form_service.h"
#include "app/sendflow/report_email_service.h"
#include "app/sendflow/send_completion.h"

namespace tirva {

namespace {

const QString kMetaKey = QStringLiteral("report_email_meta");

// Writes what parseReportEmailMeta() reads, but has no password entry, so an old entry rewritten
// through here loses its password. A missing or invalid time leaves "sent_at" out, which reads
// back as none.
QString metaText(const QString& email, const std::optional<QDateTime>& sentAt) {
  Json meta{{"email", email}};
  if (sentAt && sentAt->isValid()) meta["sent_at"] = utcTimestamp(*sentAt);
  return QString::fromUtf8(toJsonBytes(meta));
}

}  // namespace

QString reportPasswordKey(const QString& patientId) {
  return QStringLiteral("report_email_password_") + patientId;
}

std::optional<StoredReportMeta> parseReportEmailMeta(const QString& text) {
  const std::optional<Json> json = parseJson(text.toUtf8());
  if (!json || !json->is_object()) return std::nullopt;
  // A key that is absent or holds something other than text, such as a number, gives none instead
  // of an exception, because the value is fetched as Json and its type tested before the
  // conversion.
  const auto textOf = [&](const char* key) -> std::optional<QString> {
    const Json value = json->value(key, Json());
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
  };
  StoredReportMeta meta;
  meta.email = textOf("email").value_or(QString());
  // A time that does not parse costs only the time; the address is still returned.
  if (const std::optional<QString> sentAt = textOf("sent_at")) {
    const QDateTime time = QDateTime::fromString(*sentAt, Qt::ISODateWithMs);
    if (time.isValid()) meta.sentAt = time;
  }
  if (const std::optional<QString> password = textOf("password"); password && !password->isEmpty())
    meta.legacyPassword = password;
  return meta;
}

// The stored preset acts as a switch here: only its presence counts, and without it the browser is
// not asked. Errors end as none, so a browser that cannot be read does not keep the dialog from
// opening.
QCoro::Task<std::optional<QString>> ReportEmailFlow::browserEmail() {
  try {
    // Named first: GCC 12 leaks the frame of a coroutine that awaits inside an if's condition.
    const std::optional<QString> preset =
        co_await services_.preferences.getString(QStringLiteral("cdp_preset_configuration"));
    if (!preset) co_return std::nullopt;
    co_return co_await services_.browser.extractPatientEmail();
  } catch (...) {
    logWarning(QStringLiteral("[ReportEmail] CDP email extraction failed: ") +
               errorTypeName(std::current_exception()));
  }
  co_return std::nullopt;
}

std::optional<StoredReportMeta> ReportEmailFlow::storedMeta(const QString& patientId) const {
  // The shared form may hold another patient by now: only this patient's entry counts.
  if (services_.form.patientId() != patientId) return std::nullopt;
  const Json stored = services_.form.form().customFields.value(kMetaKey.toStdString(), Json());
  // An entry that is absent, empty or not text simply means there was no earlier report and stays
  // silent; only text that fails to parse is logged.
  if (!stored.is_string() || stored.get<std::string>().empty()) return std::nullopt;
  std::optional<StoredReportMeta> meta =
      parseReportEmailMeta(QString::fromStdString(stored.get<std::string>()));
  if (!meta)
    logWarning(QStringLiteral("[ReportEmail] Failed to parse report_email_meta: no JSON object"));
  return meta;
}

// Joins the address and time of `meta` with the password from the secure store. A password already
// in the store wins over a legacy one, so reading an old entry again overwrites nothing. When
// neither place has a password, there is no last report to show.
QCoro::Task<std::optional<ReportEmailMeta>> ReportEmailFlow::lastReport(
    QString patientId, std::optional<StoredReportMeta> meta) {
  if (!meta) co_return std::nullopt;
  std::optional<QString> password = co_await services_.secrets.read(reportPasswordKey(patientId));
  if (meta->legacyPassword) {
    // The order protects the legacy password: it is written to the store before the form's copy is
    // dropped, so a write that throws leaves that copy in place.
    if (!password || password->isEmpty()) {
      password = meta->legacyPassword;
      co_await services_.secrets.write(reportPasswordKey(patientId), *password);
    }
    // The row never keeps a password: the next save writes the entry without it.
    if (services_.form.patientId() == patientId) {
      services_.form.updateField(kMetaKey, metaText(meta->email, meta->sentAt),
                                 FieldUpdateSource::system);
    }
  }
  if (!password || password->isEmpty()) co_return std::nullopt;
  co_return ReportEmailMeta{*password, meta->email, meta->sentAt};
}

QCoro::Task<> ReportEmailFlow::run(StateGuard<ConversationPageState> self) {
  const QString patientId = self->patientId();
  // Taken before the first await, while the form still holds this patient: the address and the
  // password offered are this patient's.
  std::optional<StoredReportMeta> meta = storedMeta(patientId);
  const std::optional<QString> browser = co_await browserEmail();
  const std::optional<ReportEmailMeta> last = co_await lastReport(patientId, std::move(meta));
  const QStringList names = co_await services_.doctorNames.load();
  if (!self) co_return;
  ReportEmailDialogInputs inputs;
  inputs.initialEmail = last && !last->email.isEmpty() ? last->email : browser.value_or(QString());
  inputs.doctorNames = names;
  inputs.lastSent = last;
  const std::optional<ReportEmailRequest> request = co_await self->send().askReportEmail(inputs);
  // No request means the dialog ended without a confirmation, and nothing has been mailed at this
  // point.
  if (!request || !self) co_return;
  const AppStrings strings = AppStrings::of(&services_.language);
  self->send().notices().showMessage(QStringLiteral("info"), QStringLiteral("report.sending"),
                                     kSendingDuration);
  QString password;
  try {
    // The service turns network failures and refused answers into ReportEmailError, so this one
    // handler covers them; other exceptions leave run().
    password = co_await services_.reports.send(patientId, request->email, request->doctorName,
                                               services_.language.language());
  } catch (const ReportEmailError& error) {
    if (self) {
      self->messageBar().clear();
      self->send().notices().showToast(QStringLiteral("error"),
                                       strings.tr(QStringLiteral("report.errorSending")),
                                       error.message(), kErrorDuration);
    }
    co_return;
  }
  // Comes before the test of the screen, so the name used for a mailed report is remembered even
  // when the screen has gone.
  co_await services_.doctorNames.add(request->doctorName);
  // Sent: the password is kept and the form marked while the screen lives, also after it left.
  if (!self.alive()) co_return;
  // Needs no look at the form, since the key is made from the id taken at the start. The form's
  // entry below is written only while the form still holds that patient.
  co_await services_.secrets.write(reportPasswordKey(patientId), password);
  if (services_.form.patientId() == patientId) {
    services_.form.updateField(kMetaKey, metaText(request->email, services_.clock.now()),
                               FieldUpdateSource::system);
    co_await services_.form.save();
  }
  if (!self) co_return;
  MessageBarState& bar = self->messageBar();
  bar.clear();
  // The button's action captures the bar by reference and so relies on the bar outliving the
  // message it shows.
  bar.showCode(strings.tr(QStringLiteral("report.passwordLabel")), password, kPasswordDuration,
               {QStringLiteral("OK"), [&bar] { bar.clear(); }});
}

}  // namespace tirva
