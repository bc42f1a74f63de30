/*
 * Runs the account registration form. An edit clears the messages that depend on the edited text;
 * a submit checks all four fields and, when they pass, starts a coroutine that signs up with the
 * backend. An account without a session leads back to the previous screen, one with a session on
 * to the second-factor setup, and a failure leaves the form in place with a message. The coroutine
 * can outlast the screen, so it checks its guard again after each wait before it touches any
 * state.
 */
#include "app/auth/registration_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/password_secret.h"
#include "app/auth/sign_in_services.h"
#include "app/core/email_address.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

namespace {

constexpr int kMinimumPasswordLength = 8;
constexpr int kRegistrationToastMs = 4000;

}  // namespace

void RegistrationScreenState::setEmail(const QString& email) {
  // Setting the same text again emits nothing, so a bound input field cannot start a loop of
  // updates.
  if (editField(email_, email, {&emailError_, &confirmEmailError_})) emit changed();
}

void RegistrationScreenState::setConfirmEmail(const QString& confirmEmail) {
  if (editField(confirmEmail_, confirmEmail, {&confirmEmailError_})) emit changed();
}

void RegistrationScreenState::setPassword(const QString& password) {
  if (editField(password_, password, {&passwordError_, &confirmPasswordError_})) emit changed();
}

void RegistrationScreenState::setConfirmPassword(const QString& confirmPassword) {
  if (editField(confirmPassword_, confirmPassword, {&confirmPasswordError_})) emit changed();
}

// Recomputes all four messages on each call, so a field that now passes loses its old message. The
// signal goes out in both outcomes, since messages may have vanished as well as appeared.
bool RegistrationScreenState::validate() {
  emailError_ = emailFieldError(email_);
  confirmEmailError_ =
      confirmEmail_.isEmpty()   ? QStringLiteral("E-Mail-Bestätigung ist erforderlich")
      : confirmEmail_ != email_ ? QStringLiteral("E-Mail-Adressen stimmen nicht überein")
                                : QString();
  // Seven characters are refused and eight pass. The text spells the number out, so it has to
  // change together with kMinimumPasswordLength.
  passwordError_ = password_.isEmpty() ? QStringLiteral("Passwort ist erforderlich")
                   : password_.size() < kMinimumPasswordLength
                       ? QStringLiteral("Passwort muss mindestens 8 Zeichen lang sein")
                       : QString();
  // Two empty passwords match here; the required-password message above already blocks that
  // submit.
  confirmPasswordError_ = confirmPassword_ != password_
                              ? QStringLiteral("Passwörter stimmen nicht überein")
                              : QString();
  emit changed();
  return emailError_.isEmpty() && confirmEmailError_.isEmpty() && passwordError_.isEmpty() &&
         confirmPasswordError_.isEmpty();
}

void RegistrationScreenState::registerAccount() {
  // Loading is tested first, so a second tap during a request neither sends again nor disturbs the
  // messages.
  if (isLoading_ || !validate()) return;
  runRegistration(this);
}

void RegistrationScreenState::backToLogin() {
  if (isShown()) services_.navigator().pop();
}

QCoro::Task<> RegistrationScreenState::runRegistration(Self self) {
  self->isLoading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  // The form can be edited, or the screen destroyed, while the request runs; the hash stored later
  // must belong to the password that was sent.
  const QString password = self->password_;
  try {
    const AuthResponse answer =
        co_await self->services_.auth().signUp(Json::object(), self->email_.trimmed(), password);
    if (!self) co_return;
    const bool hasSession = answer.session && !answer.session->accessToken.isEmpty();
    logInfo(QStringLiteral("Registration response - User: ") +
            (answer.user ? answer.user->id : QStringLiteral("null")));
    logInfo(QStringLiteral("Registration response - Session: ") +
            (hasSession ? QStringLiteral("true") : QStringLiteral("false")));
    logInfo(QStringLiteral("Registration response - User email confirmed: ") +
            (answer.user && answer.user->emailConfirmedAt ? *answer.user->emailConfirmedAt
                                                          : QStringLiteral("null")));
    // An answer without a user is a failure that throws nothing; it falls through to the end,
    // where loading is switched off.
    if (!answer.user) {
      self->errorMessage_ =
          QStringLiteral("Registrierung fehlgeschlagen. Bitte versuchen Sie es erneut.");
    } else {
      co_await storeHashedPassword(self->services_.secureStore(), sha256Hex(password));
      if (!self) co_return;
      if (!answer.session) {
        self->services_.showToast(
            QStringLiteral("success"),
            self->strings().tr(QStringLiteral("auth.registrationSuccessCanLogin")),
            kRegistrationToastMs);
        self->services_.navigator().pop();
      } else {
        self->services_.showToast(QStringLiteral("success"),
                                  self->strings().tr(QStringLiteral("auth.registrationSuccess")),
                                  kRegistrationToastMs);
        self->services_.navigator().replace(QStringLiteral("/mfa-setup"));
      }
      // Loading stays on after a success, so the form takes no further submit while the screen is
      // being left.
      co_return;
    }
  } catch (...) {
    // With the screen gone there is nobody to show the failure to, and it is dropped.
    if (self) self->reportFailure(std::current_exception());
  }
  if (!self) co_return;
  self->isLoading_ = false;
  emit self->changed();
}

void RegistrationScreenState::reportFailure(const std::exception_ptr& error) {
  logWarning(QStringLiteral("Registration Error: ") + describeError(error));
  logAuthErrorDetails(error);
  try {
    // Rethrowing recovers the type: an AuthError shows its own message, anything else the general
    // description.
    std::rethrow_exception(error);
  } catch (const AuthError& authError) {
    errorMessage_ = QStringLiteral("Registrierung fehlgeschlagen: ") + authError.message();
  } catch (...) {
    errorMessage_ = QStringLiteral("Registrierung fehlgeschlagen: ") + describeError(error);
  }
}

}  // namespace tirva
