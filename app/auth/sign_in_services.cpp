/*
 * Bundles the services of the sign-in screens without owning them, so the referenced objects and
 * the update service, where there is one, must outlive the bundle; only the hooks are held by
 * value, and toasts are forwarded to their sink.
 */
#include "app/auth/sign_in_services.h"

#include "app/ui/toast_sink.h"

namespace tirva {

SignInServices::SignInServices(ScreenNavigation& navigator, AuthService& auth,
                               SecureStore& secureStore, LanguageState& languageState, Clock& clock,
                               SecretClipboard& clipboard, UpdateService* updates,
                               ToastSink& toasts, ScreenHooks hooks)
    : navigator_(navigator),
      auth_(auth),
      secureStore_(secureStore),
      languageState_(languageState),
      clock_(clock),
      clipboard_(clipboard),
      updates_(updates),
      toasts_(toasts),
      hooks_(std::move(hooks)) {}

void SignInServices::showToast(const QString& kind, const QString& title, int durationMs) const {
  toasts_.showToast(kind, title, durationMs);
}

}  // namespace tirva
