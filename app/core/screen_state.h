#pragma once

#include "app/core/app_strings.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace tirva {

class ScreenServices;

// The C++ half of one screen: the QML page shows it and forwards the user's actions. A screen
// counts as shown while the route it was opened for is on the navigator's stack; every
// continuation after an await checks `shown(self)` before it touches the screen.
class ScreenState : public QObject {
  Q_OBJECT
public:
  explicit ScreenState(ScreenServices& services);

  bool isShown() const;

protected:
  template <typename State>
  static bool shown(const QPointer<State>& self) {
    return self && self->isShown();
  }
  AppStrings strings() const;
  // The "AuthException Details: ..." line for an authentication error of the backend client.
  static void logAuthErrorDetails(const std::exception_ptr& error);
  // The app-bar logout of the second-factor screens: signs out, then shows "/login" alone.
  QCoro::Task<> signOutAndShowLogin();

  ScreenServices& services_;

private:
  quint64 routeId_ = 0;
};

}  // namespace tirva
