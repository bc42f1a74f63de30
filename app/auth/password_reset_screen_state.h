/*
 * Holds the form state that QML binds to, with one changed signal for all its properties. The
 * invokable methods start the work, and its outcome comes back through the properties.
 */
#pragma once

#include "app/auth/sign_in_screen_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

// The password-reset screen ("/forgot-password"): asks the backend to mail a reset link.
class PasswordResetScreenState : public SignInScreenState {
  Q_OBJECT
  Q_PROPERTY(QString email MEMBER email_ WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString emailError MEMBER emailError_ NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool emailSent MEMBER emailSent_ NOTIFY changed)
  Q_PROPERTY(QString errorMessage MEMBER errorMessage_ NOTIFY changed)

public:
  using SignInScreenState::SignInScreenState;

  bool isLoading() const { return isLoading_; }
  void setEmail(const QString& email);

  Q_INVOKABLE void sendResetLink();
  Q_INVOKABLE void backToLogin();

signals:
  void changed();

private:
  using Self = StateGuard<PasswordResetScreenState>;
  // Static and given a guard instead of this, since the screen can be destroyed while the request
  // is awaited.
  static QCoro::Task<> runReset(Self self);

  QString email_;
  // Empty when the address passed the check; sendResetLink sends only then.
  QString emailError_;
  bool isLoading_ = false;
  bool emailSent_ = false;
  QString errorMessage_;
};

}  // namespace tirva
