/*
 * Holds the app's long-lived services by reference and builds a new state object for each request
 * of a page, passing itself along so that the state can reach them. Language changes and toast
 * requests leave as signals. The services are not owned here and must outlive this object.
 */
#include "app/core/screen_services.h"

#include "app/core/language_state.h"
#include "app/core/login_screen_state.h"
#include "app/core/mfa_manage_screen_state.h"
#include "app/core/mfa_verify_screen_state.h"
#include "app/core/navigator.h"
#include "app/core/password_reset_screen_state.h"
#include "app/core/registration_screen_state.h"
#include "app/core/route_table.h"

#include <QJSValue>
#include <QQmlEngine>

namespace tirva {

ScreenServices::ScreenServices(Navigator& navigator, AuthService& auth, SecureStore& secureStore,
                               LanguageState& languageState, Clock& clock,
                               SecretClipboard& clipboard, UpdateService* updates,
                               ScreenHooks hooks, QObject* parent)
    : QObject(parent),
      navigator_(navigator),
      auth_(auth),
      secureStore_(secureStore),
      languageState_(languageState),
      clock_(clock),
      clipboard_(clipboard),
      updates_(updates),
      hooks_(std::move(hooks)) {
  // Signal to signal: QML reads `language` again on each change, and no copy is kept here that
  // could go stale.
  connect(&languageState_, &LanguageState::languageChanged, this, &ScreenServices::languageChanged);
}

QString ScreenServices::language() const {
  return languageState_.language();
}

void ScreenServices::setLanguage(const QString& code) {
  // The task is not awaited. A QCoro task starts at once and runs on after its handle is dropped,
  // so QML is not held up.
  languageState_.setLanguage(code);
}

void ScreenServices::showToast(const QString& kind, const QString& title, int durationMs) {
  emit toastRequested(kind, title, durationMs);
}

QObject* ScreenServices::navigatorObject() const {
  return &navigator_;
}

// The page that asked holds the only reference; the state goes with it.
QObject* ScreenServices::ownedByQml(QObject* state) {
  // The engine deletes only objects without a parent, so the creators below pass none.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
  return state;
}

QObject* ScreenServices::createLoginState() {
  return ownedByQml(new LoginScreenState(*this));
}

QObject* ScreenServices::createRegistrationState() {
  return ownedByQml(new RegistrationScreenState(*this));
}

QObject* ScreenServices::createPasswordResetState() {
  return ownedByQml(new PasswordResetScreenState(*this));
}

// The parser tests exact type ids, so a script object such as {factorId: "a1"} must become a
// QVariantMap first, or it would count as unusable.
QObject* ScreenServices::createMfaVerifyState(const QVariant& routeArguments) {
  // Arguments that passed through QML arrive as a script value.
  const QVariant plain = routeArguments.metaType() == QMetaType::fromType<QJSValue>()
                             ? routeArguments.value<QJSValue>().toVariant()
                             : routeArguments;
  // Unusable arguments become an empty factorId, so the page still gets a state object.
  const MfaRouteArguments arguments = parseMfaRouteArguments(plain).value_or(MfaRouteArguments{});
  return ownedByQml(new MfaVerifyScreenState(*this, arguments));
}

QObject* ScreenServices::createMfaManageState() {
  return ownedByQml(new MfaManageScreenState(*this));
}

}  // namespace tirva
