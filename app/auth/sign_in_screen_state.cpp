/*
 * Gives the sign-in screens their shared form editing, error details and logout, and builds the
 * factories that create each screen's state. The helpers are static and work on what they are
 * passed, while the factories hand every new state the same services object.
 */
#include "app/auth/sign_in_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/login_screen_state.h"
#include "app/auth/mfa_manage_screen_state.h"
#include "app/auth/mfa_route_arguments.h"
#include "app/auth/mfa_verify_screen_state.h"
#include "app/auth/password_reset_screen_state.h"
#include "app/auth/registration_screen_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

SignInScreenState::SignInScreenState(SignInServices& services)
    : ScreenState(services.navigator(), services.languageState()), services_(services) {}

bool SignInScreenState::editField(QString& value, const QString& next,
                                  std::initializer_list<QString*> errors) {
  // An unchanged value keeps its messages, since what they complain about still stands.
  if (value == next) return false;
  value = next;
  for (QString* error : errors) error->clear();
  return true;
}

QString SignInScreenState::authErrorDetails(const std::exception_ptr& error) {
  try {
    // An exception pointer reveals its type only by being thrown again; it must not be null here.
    std::rethrow_exception(error);
  } catch (const AuthError& authError) {
    return QStringLiteral("{message: ") + authError.message() + QStringLiteral(", statusCode: ") +
           authError.status() + QLatin1Char('}');
  } catch (...) {
  }
  // Errors of other types end here, and the empty text tells logAuthErrorDetails() to write no
  // line.
  return {};
}

void SignInScreenState::logAuthErrorDetails(const std::exception_ptr& error) {
  const QString details = authErrorDetails(error);
  if (!details.isEmpty()) logWarning(QStringLiteral("AuthException Details: ") + details);
}

QCoro::Task<> SignInScreenState::signOutAndShowLogin(Self self) {
  co_await self->services_.auth().signOut();
  // The screen may be gone once the sign-out has finished. If the sign-out throws, this line is
  // not reached and the route stays as it is.
  if (self) self->services_.navigator().replaceAll(QStringLiteral("/login"));
}

QList<ScreenStateFactory> signInScreenStates(SignInServices& services) {
  // The factories keep this pointer and run later, so the services must outlive the returned list
  // and its copies.
  SignInServices* s = &services;
  return {
      {QStringLiteral("LoginScreen"), [s](const QVariant&) { return new LoginScreenState(*s); }},
      {QStringLiteral("RegistrationScreen"),
       [s](const QVariant&) { return new RegistrationScreenState(*s); }},
      {QStringLiteral("PasswordResetScreen"),
       [s](const QVariant&) { return new PasswordResetScreenState(*s); }},
      {QStringLiteral("MfaVerifyScreen"),
       [s](const QVariant& arguments) {
         // Arguments that do not parse give a default-constructed value, so the screen still
         // opens.
         return new MfaVerifyScreenState(
             *s, parseMfaRouteArguments(arguments).value_or(MfaRouteArguments{}));
       }},
      {QStringLiteral("MfaManageScreen"),
       [s](const QVariant&) { return new MfaManageScreenState(*s); }},
  };
}

}  // namespace tirva
