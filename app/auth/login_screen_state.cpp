/*
 * Runs the login form: it validates the fields, signs in, stores the password hash, reloads the
 * categories, and picks the next screen from the account's TOTP factors. The update check starts
 * with the screen and runs independently of the form. Both are coroutines that may outlast the
 * screen, so they hold a guard and test it before touching members after an await. The busy flag
 * is set before the first await and is cleared on failure or a cancelled choice, but stays set
 * when another screen takes over.
 */
#include "app/auth/login_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/password_secret.h"
#include "app/auth/sign_in_services.h"
#include "app/core/email_address.h"
#include "app/core/error_messages.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

namespace {

// An invalid QVariant stands for a factor without a name, which keeps it distinct from an empty
// name.
QVariant factorName(const HostedFactor& factor) {
  return factor.friendlyName ? QVariant(*factor.friendlyName) : QVariant();
}

}  // namespace

QVariantMap mfaRouteArguments(const HostedFactor& chosen, const std::vector<HostedFactor>& all) {
  QVariantMap arguments{{QStringLiteral("factorId"), chosen.id},
                        {QStringLiteral("factorName"), factorName(chosen)}};
  if (all.size() > 1) {
    QVariantList list;
    for (const HostedFactor& factor : all) {
      list.append(QVariantMap{{QStringLiteral("id"), factor.id},
                              {QStringLiteral("name"), factorName(factor)}});
    }
    arguments.insert(QStringLiteral("allFactors"), list);
  }
  return arguments;
}

LoginScreenState::LoginScreenState(SignInServices& services) : SignInScreenState(services) {
  // checkForUpdate uses updates() without testing it, so it may only start when there is an update
  // service.
  if (services_.updates()) checkForUpdate(this);
}

QString LoginScreenState::updateTitle() const {
  if (!updateInfo_) return {};
  return QStringLiteral("Update available (v") +
         updateInfo_->versionName.value_or(updateInfo_->downloadUrl) + QLatin1Char(')');
}

QString LoginScreenState::updateNotes() const {
  return updateInfo_ ? updateInfo_->releaseNotes.value_or(QString()) : QString();
}

QString LoginScreenState::updateAddress() const {
  return updateInfo_ && services_.updates()
             ? services_.updates()->installerAddressText(updateInfo_->downloadUrl)
             : QString();
}

QVariantList LoginScreenState::factorChoices() const {
  QVariantList list;
  for (const HostedFactor& factor : choices_) {
    list.append(QVariantMap{{QStringLiteral("id"), factor.id},
                            {QStringLiteral("name"), factorName(factor)}});
  }
  return list;
}

QCoro::Task<> LoginScreenState::checkForUpdate(Self self) {
  std::optional<UpdateInfo> info = co_await self->services_.updates()->fetchPublicUpdate();
  // Without an offer nothing is signalled and the banner stays hidden.
  if (!self || !info) co_return;
  self->updateInfo_ = std::move(info);
  emit self->changed();
}

void LoginScreenState::dismissUpdate() {
  // Kept apart from updateInfo_, so an answer of the update check that arrives later does not
  // bring the banner back.
  updateDismissed_ = true;
  emit changed();
}

void LoginScreenState::downloadUpdate() {
  // Tested here as well as in the banner's properties, so a call without an offer, or where this
  // installation cannot install, does nothing.
  if (updateInfo_ && updateInstallable())
    services_.updates()->downloadAndInstall(updateInfo_->downloadUrl);
}

void LoginScreenState::openRegistration() {
  services_.navigator().push(QStringLiteral("/register"));
}

void LoginScreenState::openPasswordReset() {
  services_.navigator().push(QStringLiteral("/forgot-password"));
}

void LoginScreenState::setEmail(const QString& email) {
  if (editField(email_, email, {&emailError_})) emit changed();
}

void LoginScreenState::setPassword(const QString& password) {
  if (editField(password_, password, {&passwordError_})) emit changed();
}

bool LoginScreenState::validate() {
  // Emptiness is tested first, so an empty field is reported as required and not as invalid.
  emailError_ = email_.isEmpty()          ? QStringLiteral("auth.emailRequired")
                : !isEmailAddress(email_) ? QStringLiteral("auth.invalidCredentials")
                                          : QString();
  passwordError_ = password_.isEmpty() ? QStringLiteral("auth.passwordRequired") : QString();
  emit changed();
  return emailError_.isEmpty() && passwordError_.isEmpty();
}

void LoginScreenState::signIn() {
  // The busy test comes first: a second call during a sign-in starts nothing and leaves the field
  // errors alone.
  if (isLoading_ || !validate()) return;
  runSignIn(this);
}

QCoro::Task<> LoginScreenState::runSignIn(Self self) {
  // The sign-in goes on when the screen goes meanwhile: it reaches no member after an await.
  SignInServices& services = self->services_;
  self->isLoading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  // Copies held by the coroutine, since the fields can change or go away during the awaits.
  const QString email = self->email_.trimmed();
  const QString password = self->password_;
  try {
    const AuthResponse answer = co_await services.auth().signIn(email, password);
    if (!self) co_return;
    // An answer without a user counts as a failed login even though nothing was thrown; it falls
    // through to the end, where the form is released.
    if (!answer.user) {
      self->errorMessage_ = self->strings().tr(QStringLiteral("auth.loginFailed"));
    } else {
      // From here to the factor list the screen is not needed: the hash is stored and the
      // categories reloaded even if it has gone. Only services is used, which must therefore
      // outlive this coroutine.
      co_await storeHashedPassword(services.secureStore(), sha256Hex(password));
      logInfo(QStringLiteral("[LoginScreen] Loading category configurations after login"));
      if (services.hooks().reloadCategories) co_await services.hooks().reloadCategories();
      const std::vector<HostedFactor> factors = co_await services.auth().listFactors();
      if (!self) co_return;
      std::vector<HostedFactor> totp;
      for (const HostedFactor& factor : factors) {
        // Other kinds of factor are left out, so an account that has only those is routed as if it
        // had none.
        if (factor.factorType == QLatin1String("totp")) totp.push_back(factor);
      }
      self->routeByFactors(totp);
      // Returns with isLoading_ still set, so the form cannot be submitted again while the next
      // screen or the chooser takes over.
      co_return;
    }
  } catch (...) {
    if (self) self->finishWithError(std::current_exception());
  }
  if (!self) co_return;
  self->isLoading_ = false;
  emit self->changed();
}

void LoginScreenState::finishWithError(const std::exception_ptr& error) {
  // One line per failed sign-in, with the backend's details where it gave them.
  const QString details = authErrorDetails(error);
  logWarning(QStringLiteral("Login Error: ") + describeError(error) +
             (details.isEmpty() ? QString() : QLatin1Char(' ') + details));
  // The user sees the localized message only; the details go to the log.
  errorMessage_ = localizedErrorMessage(strings(), error);
}

// No factor leads to the setup, one goes straight to the code entry, and two or more wait for
// chooseFactor.
void LoginScreenState::routeByFactors(const std::vector<HostedFactor>& totpFactors) {
  if (totpFactors.empty()) {
    services_.navigator().replace(QStringLiteral("/mfa-setup"));
  } else if (totpFactors.size() == 1) {
    services_.navigator().replace(QStringLiteral("/mfa"),
                                  mfaRouteArguments(totpFactors.front(), totpFactors));
  } else {
    // The sign-in stays busy until the chooser answers.
    choices_ = totpFactors;
    emit factorChoicesChanged();
  }
}

void LoginScreenState::chooseFactor(int index) {
  if (choices_.empty()) return;
  // Empties choices_ before anything else, so a repeated answer returns above, while the local
  // copy still supplies the route arguments.
  const std::vector<HostedFactor> factors = std::exchange(choices_, {});
  emit factorChoicesChanged();
  // Any index outside the list cancels, not just -1: with two factors, 0 and 1 choose, while 2
  // releases the form again.
  if (index < 0 || index >= static_cast<int>(factors.size())) {
    isLoading_ = false;
    emit changed();
    return;
  }
  services_.navigator().replace(QStringLiteral("/mfa"),
                                mfaRouteArguments(factors[static_cast<size_t>(index)], factors));
}

}  // namespace tirva
