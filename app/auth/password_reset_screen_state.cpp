#include "app/auth/password_reset_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/sign_in_services.h"
#include "app/core/email_address.h"
#include "app/core/error_messages.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

#include <QPointer>

namespace tirva {

void PasswordResetScreenState::setEmail(const QString& email) {
  if (editField(email_, email, {&emailError_})) emit changed();
}

void PasswordResetScreenState::sendResetLink() {
  if (isLoading_) return;
  emailError_ = emailFieldError(email_);
  emit changed();
  if (emailError_.isEmpty()) runReset();
}

void PasswordResetScreenState::backToLogin() {
  if (isShown()) services_.navigator().pop();
}

QCoro::Task<> PasswordResetScreenState::runReset() {
  QPointer<PasswordResetScreenState> self(this);
  isLoading_ = true;
  errorMessage_.clear();
  emit changed();
  try {
    co_await services_.auth().resetPassword(email_.trimmed());
    if (!shown(self)) co_return;
    emailSent_ = true;
  } catch (...) {
    logWarning(QStringLiteral("Password reset error: ") + describeError(std::current_exception()));
    if (!shown(self)) co_return;
    errorMessage_ = localizedErrorMessage(strings(), std::current_exception());
  }
  isLoading_ = false;
  emit changed();
}

}  // namespace tirva
