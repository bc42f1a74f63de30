#pragma once

#include "app/core/app_strings.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AuthService;
class Clock;
class LanguageState;
class Navigator;
class SecretClipboard;
class SecureStore;
class UpdateService;

// What the sign-in screens need of services that live elsewhere; the composition root wires
// them (the documentation categories own both).
struct ScreenHooks {
  // Loads the documentation categories with a forced reload; never throws.
  std::function<QCoro::Task<>()> reloadCategories;
  // True when the signed-in user's specialty (users.specialty) is set.
  std::function<QCoro::Task<bool>()> isProfileSetUp;
};

// The one object through which a screen reaches the navigator and its services. AppWindow
// hands it to every page as the property `services`; a page asks it for its state object
// (`createXxxState`), which the page then owns.
class ScreenServices : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
  ScreenServices(Navigator& navigator, AuthService& auth, SecureStore& secureStore,
                 LanguageState& languageState, Clock& clock, SecretClipboard& clipboard,
                 UpdateService* updates, ScreenHooks hooks, QObject* parent = nullptr);

  Navigator& navigator() const { return navigator_; }
  AuthService& auth() const { return auth_; }
  SecureStore& secureStore() const { return secureStore_; }
  Clock& clock() const { return clock_; }
  SecretClipboard& clipboard() const { return clipboard_; }
  UpdateService* updates() const { return updates_; }
  const ScreenHooks& hooks() const { return hooks_; }
  QString language() const;
  AppStrings strings() const { return AppStrings(language()); }

  // The language menu of the unauthenticated screens: stores the choice and applies it at once.
  Q_INVOKABLE void setLanguage(const QString& code);

  // Shows a toast at the top of the window (kind "success", "warning" or "error").
  void showToast(const QString& kind, const QString& title, int durationMs);

  Q_INVOKABLE QObject* createLoginState();
  Q_INVOKABLE QObject* createRegistrationState();
  Q_INVOKABLE QObject* createPasswordResetState();
  Q_INVOKABLE QObject* createMfaVerifyState(const QVariant& routeArguments);
  Q_INVOKABLE QObject* createMfaManageState();

signals:
  void languageChanged();
  void toastRequested(const QString& kind, const QString& title, int durationMs);

private:
  QObject* navigatorObject() const;
  QObject* ownedByQml(QObject* state);

  Navigator& navigator_;
  AuthService& auth_;
  SecureStore& secureStore_;
  LanguageState& languageState_;
  Clock& clock_;
  SecretClipboard& clipboard_;
  UpdateService* updates_;
  ScreenHooks hooks_;
};

}  // namespace tirva
