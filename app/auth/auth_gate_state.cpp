/*
 * Works out where the application goes first by asking, in turn, whether there is a session,
 * whether it has passed a second factor, and which verified factors the account has. start() sets
 * the decision going, decided() announces it, and leave() then carries it out on the navigator.
 * The state may be destroyed during a request, so the guard is tested after each await before
 * members are touched.
 */
#include "app/auth/auth_gate_state.h"

#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

namespace tirva {

AuthGateState::AuthGateState(HostedClient& client, SecureStore& secureStore,
                             LocalDataOwners& localData, QObject* parent)
    : QObject(parent), client_(client), auth_(client, secureStore, localData) {}

void AuthGateState::start() {
  // The task is not kept: a QCoro coroutine runs on without it, and determineRoute catches what
  // decide throws.
  determineRoute(this);
}

QCoro::Task<> AuthGateState::determineRoute(Self self) {
  try {
    co_await decide(self);
  } catch (...) {
    if (!self) co_return;
    logWarning(QStringLiteral("Error determining route: ") +
               describeError(std::current_exception()));
    // A failed check ends at the login page, so the gate does not stay loading.
    self->targetRoute_ = QStringLiteral("/login");
    self->routeArguments_ = QVariant();
  }
  if (!self) co_return;
  // Set before the signal, as bindings read all three properties again when it fires.
  self->isLoading_ = false;
  emit self->decided();
}

QCoro::Task<> AuthGateState::decide(Self self) {
  if (!self->client_.auth().currentSession()) {
    self->targetRoute_ = QStringLiteral("/login");
    co_return;
  }
  // A copy (it holds only references): a call still running when the gate goes completes.
  AuthService auth = self->auth_;
  const AssuranceLevel level = co_await auth.assuranceLevel();
  if (!self) co_return;
  // "aal2" means this session has already passed its second factor.
  if (level.currentLevel == QLatin1String("aal2")) {
    self->targetRoute_ = QStringLiteral("/home");
    co_return;
  }
  const std::vector<HostedFactor> factors = co_await auth.listFactors();
  if (!self) co_return;
  QVariantList verified;
  for (const HostedFactor& factor : factors) {
    // An enrolment that was begun but not confirmed does not count; an account with only such
    // factors goes to set-up.
    if (!isVerifiedTotpFactor(factor)) continue;
    const QVariant name = factor.friendlyName ? QVariant(*factor.friendlyName) : QVariant();
    verified.append(QVariantMap{{QStringLiteral("id"), factor.id}, {QStringLiteral("name"), name}});
  }
  if (verified.isEmpty()) {
    self->targetRoute_ = QStringLiteral("/mfa-setup");
    co_return;
  }
  const QVariantMap first = verified.first().toMap();
  QVariantMap arguments{{QStringLiteral("factorId"), first.value(QStringLiteral("id"))},
                        {QStringLiteral("factorName"), first.value(QStringLiteral("name"))}};
  // One verified factor gives only its id and name; with two, the list is added and includes the
  // first one too.
  if (verified.size() >= 2) arguments.insert(QStringLiteral("allFactors"), verified);
  self->targetRoute_ = QStringLiteral("/mfa");
  self->routeArguments_ = arguments;
}

// To be called after decided(): until then the target is still the initial "/login". An object
// that is not a ScreenNavigation, or null, leaves the route as it is.
void AuthGateState::leave(QObject* navigatorObject) const {
  auto* navigator = dynamic_cast<ScreenNavigation*>(navigatorObject);
  if (!navigator) return;
  if (targetRoute_ == QLatin1String("/mfa") && routeArguments_.isValid())
    navigator->replace(targetRoute_, routeArguments_);
  else
    navigator->replace(targetRoute_);
}

AuthGateFactory::AuthGateFactory(HostedClient& client, SecureStore& secureStore,
                                 LocalDataOwners& localData, QObject* parent)
    : QObject(parent), client_(client), secureStore_(secureStore), localData_(localData) {}

AuthGateState* AuthGateFactory::create() {
  auto* state = new AuthGateState(client_, secureStore_, localData_);
  // The state has no parent, which the QML engine requires before it collects an object it owns.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
  return state;
}

}  // namespace tirva
