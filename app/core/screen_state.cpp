/*
 * Ties a screen's state to the route that is on top when the state is built, so late continuations
 * can tell whether their screen is still open.
 */
#include "app/core/screen_state.h"

#include "app/core/auth_service.h"
#include "app/core/navigator.h"
#include "app/core/screen_services.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"

namespace tirva {

// The route must already be on the stack here; with an empty stack the id is 0 and the state never
// counts as shown.
ScreenState::ScreenState(ScreenServices& services)
    : services_(services),
      routeId_(services.navigator().current() ? services.navigator().current()->id : 0) {}

bool ScreenState::isShown() const {
  return routeId_ != 0 && services_.navigator().hasRoute(routeId_);
}

AppStrings ScreenState::strings() const {
  return services_.strings();
}

void ScreenState::logAuthErrorDetails(const std::exception_ptr& error) {
  // Rethrowing recovers the error's type; `error` must not be null, and other types are ignored.
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& authError) {
    logWarning(QStringLiteral("AuthException Details: {message: ") + authError.message() +
               QStringLiteral(", statusCode: ") + authError.status() + QLatin1Char('}'));
  } catch (...) {
  }
}

QCoro::Task<> ScreenState::signOutAndShowLogin() {
  QPointer<ScreenState> self(this);
  co_await services_.auth().signOut();
  if (shown(self)) services_.navigator().replaceAll(QStringLiteral("/login"));
}

}  // namespace tirva
