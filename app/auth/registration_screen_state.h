/*
 * Exposes the registration form through Qt properties that share one change signal, so a single
 * emit refreshes every binding. The four texts are written through setters that drop outdated
 * messages, and registerAccount() starts the sign-up, whose progress comes back through the
 * loading flag and the error message.
 */
#pragma once

#include "app/auth/sign_in_screen_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

// The registration screen ("/register"). Its field messages are fixed German texts.
class RegistrationScreenState : public SignInScreenState {
  Q_OBJECT
  Q_PROPERTY(QString email MEMBER email_ WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString confirmEmail MEMBER confirmEmail_ WRITE setConfirmEmail NOTIFY changed)
  Q_PROPERTY(QString password MEMBER password_ WRITE setPassword NOTIFY changed)
  Q_PROPERTY(
      QString confirmPassword MEMBER confirmPassword_ WRITE setConfirmPassword NOTIFY changed)
  Q_PROPERTY(bool obscurePassword MEMBER obscurePassword_ NOTIFY changed)
  Q_PROPERTY(bool obscureConfirmPassword MEMBER obscureConfirmPassword_ NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString errorMessage MEMBER errorMessage_ NOTIFY changed)
  Q_PROPERTY(QString emailError MEMBER emailError_ NOTIFY changed)
  Q_PROPERTY(QString confirmEmailError MEMBER confirmEmailError_ NOTIFY changed)
  Q_PROPERTY(QString passwordError MEMBER passwordError_ NOTIFY changed)
  Q_PROPERTY(QString confirmPasswordError MEMBER confirmPasswordError_ NOTIFY changed)

public:
  using SignInScreenState::SignInScreenState;

  bool isLoading() const { return isLoading_; }
  // A confirmation's mismatch goes when either of its two fields changes.
  void setEmail(const QString& email);
  void setConfirmEmail(const QString& confirmEmail);
  void setPassword(const QString& password);
  void setConfirmPassword(const QString& confirmPassword);

  Q_INVOKABLE void registerAccount();
  Q_INVOKABLE void backToLogin();

signals:
  void changed();

private:
  bool validate();
  using Self = StateGuard<RegistrationScreenState>;
  // Static and given a guard instead of relying on this, because the screen may be destroyed while
  // the request is under way.
  static QCoro::Task<> runRegistration(Self self);
  // Sets the message without emitting; runRegistration() emits changed() once it has also reset
  // the loading flag.
  void reportFailure(const std::exception_ptr& error);

  QString email_, confirmEmail_, password_, confirmPassword_;
  // Has no setter here: the property writes the member directly and Qt's generated code emits
  // changed() when the value differs.
  bool obscurePassword_ = true;
  bool obscureConfirmPassword_ = true;
  bool isLoading_ = false;
  QString errorMessage_;
  // Empty means no complaint; validate() lets the form through when all four are empty.
  QString emailError_, confirmEmailError_, passwordError_, confirmPasswordError_;
};

}  // namespace tirva
