/*
 * Holds the state of one dialog from ask() to its answer. ask() fills the fields and waits, the
 * setters change them while the dialog is open, and send() or cancel() both end in finish(), which
 * closes the dialog and resumes the waiting ask().
 */
#include "app/consultation/report_email/report_email_dialog.h"

namespace tirva {

QCoro::Task<std::optional<ReportEmailRequest>> ReportEmailDialogState::ask(
    ReportEmailDialogInputs inputs) {
  // This has to come before inputs_ is filled, because finish() empties it.
  cancel();  // one dialog at a time
  inputs_ = std::move(inputs);
  email_ = inputs_.initialEmail;
  // value(0) gives an empty name when the list has no entries.
  doctorName_ = inputs_.doctorNames.value(0);
  consent_ = false;
  open_ = true;
  // The answer is requested before the signals go out, so a slot that sends or cancels at once
  // finds the question already asked.
  QCoro::Task<std::optional<ReportEmailRequest>> answer = answer_.ask();
  emit openChanged();
  emit changed();
  co_return co_await std::move(answer);
}

void ReportEmailDialogState::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  emit changed();
}

void ReportEmailDialogState::setDoctorName(const QString& name) {
  if (doctorName_ == name) return;
  doctorName_ = name;
  emit changed();
}

void ReportEmailDialogState::setConsent(bool consent) {
  if (consent_ == consent) return;
  consent_ = consent;
  emit changed();
}

bool ReportEmailDialogState::emailInvalid() const {
  return !email_.isEmpty() && !isValidReportEmail(email_);
}

bool ReportEmailDialogState::canSend() const {
  return consent_ && isValidReportEmail(email_);
}

QString ReportEmailDialogState::lastSentEmail() const {
  return inputs_.lastSent ? inputs_.lastSent->email : QString();
}

QString ReportEmailDialogState::lastSentTime() const {
  return inputs_.lastSent && inputs_.lastSent->sentAt
             ? reportSentTimeText(*inputs_.lastSent->sentAt)
             : QString();
}

QString ReportEmailDialogState::lastPassword() const {
  return inputs_.lastSent ? inputs_.lastSent->password : QString();
}

void ReportEmailDialogState::send() {
  if (!open_ || !canSend()) return;
  finish(ReportEmailRequest{email_.trimmed(), doctorName_.trimmed()});
}

void ReportEmailDialogState::cancel() {
  if (open_) finish(std::nullopt);
}

void ReportEmailDialogState::finish(std::optional<ReportEmailRequest> request) {
  open_ = false;
  // The last report's password is not kept once the dialog is closed.
  inputs_ = {};
  // Emitted after inputs_ is emptied, so bindings on the last report read empty values. The answer
  // follows last, when the state is already closed and the caller may ask again.
  emit openChanged();
  answer_.answer(std::move(request));
}

}  // namespace tirva
