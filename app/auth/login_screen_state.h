#pragma once

#include "app/auth/sign_in_screen_state.h"
#include "app/auth/update_service.h"
#include "app/platform/hosted/hosted_auth_records.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

// The login screen ("/login"): the form, the update banner and the sign-in with the routing by
// the account's TOTP factors. Field errors are translation keys, so they follow the language.
class LoginScreenState : public SignInScreenState {
  Q_OBJECT
  Q_PROPERTY(QString email MEMBER email_ WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password MEMBER password_ WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool obscurePassword MEMBER obscurePassword_ NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(bool updateVisible READ updateVisible NOTIFY changed)
  Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY changed)
  Q_PROPERTY(QString updateNotes READ updateNotes NOTIFY changed)
  // Where this installation cannot install the offer itself, the banner says where it is had.
  Q_PROPERTY(bool updateInstallable READ updateInstallable NOTIFY changed)
  Q_PROPERTY(QString updateAddress READ updateAddress NOTIFY changed)
  Q_PROPERTY(QVariantList factorChoices READ factorChoices NOTIFY factorChoicesChanged)

public:
  explicit LoginScreenState(SignInServices& services);

  bool isLoading() const { return isLoading_; }
  const QString& errorMessage() const { return errorMessage_; }
  const QString& emailError() const { return emailError_; }
  const QString& passwordError() const { return passwordError_; }
  bool updateVisible() const { return updateInfo_ && !updateDismissed_; }
  QString updateTitle() const;
  QString updateNotes() const;
  bool updateInstallable() const {
    return services_.updates() && services_.updates()->canInstall();
  }
  QString updateAddress() const;
  QVariantList factorChoices() const;
  void setEmail(const QString& email);
  void setPassword(const QString& password);

  Q_INVOKABLE void signIn();
  // The device chooser's answer: an index of factorChoices, or -1 for cancel.
  Q_INVOKABLE void chooseFactor(int index);
  Q_INVOKABLE void dismissUpdate();
  Q_INVOKABLE void downloadUpdate();
  Q_INVOKABLE void openRegistration();
  Q_INVOKABLE void openPasswordReset();

signals:
  void changed();
  void factorChoicesChanged();

private:
  using Self = StateGuard<LoginScreenState>;
  static QCoro::Task<> checkForUpdate(Self self);
  static QCoro::Task<> runSignIn(Self self);
  bool validate();
  void routeByFactors(const std::vector<HostedFactor>& totpFactors);
  void finishWithError(const std::exception_ptr& error);

  QString email_;
  QString password_;
  bool obscurePassword_ = true;
  bool isLoading_ = false;
  QString errorMessage_;
  QString emailError_;
  QString passwordError_;
  bool updateDismissed_ = false;
  std::optional<UpdateInfo> updateInfo_;
  std::vector<HostedFactor> choices_;
};

// The "/mfa" arguments for `chosen` among the account's TOTP factors; "allFactors" only when
// there is a choice.
QVariantMap mfaRouteArguments(const HostedFactor& chosen, const std::vector<HostedFactor>& all);

}  // namespace tirva
