/*
 * Checks the typed address and asks the auth service for a reset mail. sendResetLink starts
 * runReset only when the address has no field error and no request is running; runReset then
 * reports through emailSent_ or errorMessage_.
 */
#include "app/auth/password_reset_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/sign_in_services.h"
#include "app/core/email_address.h"
#include "app/core/error_messages.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

void PasswordResetScreenState::setEmail(const QString& email) {
  if (editField(email_, email, {&emailError_})) emit changed();
}

void PasswordResetScreenState::sendResetLink() {
  if (isLoading_) return;
  emailError_ = emailFieldError(email_);
  emit changed();
  if (emailError_.isEmpty()) runReset(this);
}

void PasswordResetScreenState::backToLogin() {
  if (isShown()) services_.navigator().pop();
}

QCoro::Task<> PasswordResetScreenState::runReset(Self self) {
  self->isLoading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  try {
    co_await self->services_.auth().resetPassword(self->email_.trimmed());
    if (!self) co_return;
    self->emailSent_ = true;
  } catch (...) {
    // Logged before the self test, so a failure is recorded even if the screen has closed
    // meanwhile.
    logWarning(QStringLiteral("Password reset error: ") + describeError(std::current_exception()));
    if (!self) co_return;
    self->errorMessage_ = localizedErrorMessage(self->strings(), std::current_exception());
  }
  // Success and failure both end here, which lets the user send again.
  self->isLoading_ = false;
  emit self->changed();
}

}  // namespace tirva
