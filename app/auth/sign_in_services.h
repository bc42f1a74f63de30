#pragma once

#include "app/core/app_strings.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AuthService;
class Clock;
class LanguageState;
class ScreenNavigation;
class SecretClipboard;
class SecureStore;
class ToastSink;
class UpdateService;

// What the sign-in screens need of services that live elsewhere; the composition root wires
// them (the documentation categories own both).
struct ScreenHooks {
  // Loads the documentation categories with a forced reload; never throws.
  std::function<QCoro::Task<>()> reloadCategories;
  // True when the signed-in user's specialty (users.specialty) is set.
  std::function<QCoro::Task<bool>()> isProfileSetUp;
};

// Everything the sign-in, registration, reset and second-factor screens work with.
class SignInServices {
public:
  SignInServices(ScreenNavigation& navigator, AuthService& auth, SecureStore& secureStore,
                 LanguageState& languageState, Clock& clock, SecretClipboard& clipboard,
                 UpdateService* updates, ToastSink& toasts, ScreenHooks hooks);

  ScreenNavigation& navigator() const { return navigator_; }
  AuthService& auth() const { return auth_; }
  SecureStore& secureStore() const { return secureStore_; }
  LanguageState& languageState() const { return languageState_; }
  Clock& clock() const { return clock_; }
  SecretClipboard& clipboard() const { return clipboard_; }
  UpdateService* updates() const { return updates_; }
  const ScreenHooks& hooks() const { return hooks_; }
  void showToast(const QString& kind, const QString& title, int durationMs) const;

private:
  ScreenNavigation& navigator_;
  AuthService& auth_;
  SecureStore& secureStore_;
  LanguageState& languageState_;
  Clock& clock_;
  SecretClipboard& clipboard_;
  UpdateService* updates_;
  ToastSink& toasts_;
  ScreenHooks hooks_;
};

}  // namespace tirva
