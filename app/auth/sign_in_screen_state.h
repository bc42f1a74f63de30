#pragma once

#include "app/auth/sign_in_services.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <exception>
#include <initializer_list>

#include <qcoro/qcorotask.h>

namespace tirva {

// The base of the sign-in and second-factor screens.
class SignInScreenState : public ScreenState {
  Q_OBJECT
public:
  explicit SignInScreenState(SignInServices& services);

protected:
  // A form field's new value. The messages about it go as soon as it changes, not at the next
  // submit; answers whether it changed.
  static bool editField(QString& value, const QString& next,
                        std::initializer_list<QString*> errors);
  // "{message: ..., statusCode: ...}" for an authentication error of the backend client, else
  // empty.
  static QString authErrorDetails(const std::exception_ptr& error);
  // The "AuthException Details: ..." line for an authentication error of the backend client.
  static void logAuthErrorDetails(const std::exception_ptr& error);
  // The app-bar logout of the second-factor screens: signs out, then shows "/login" alone.
  using Self = StateGuard<SignInScreenState>;
  static QCoro::Task<> signOutAndShowLogin(Self self);

  SignInServices& services_;
};

// The states of the sign-in screens, by the screen names of the route table.
QList<ScreenStateFactory> signInScreenStates(SignInServices& services);

}  // namespace tirva
