#pragma once

#include "app/core/app_strings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace tirva {

class LanguageState;
class ScreenNavigation;

// The C++ half of one screen: the QML page shows it and forwards the user's actions. A screen
// counts as shown while the route it was opened for is on the navigation stack; every
// continuation after an await checks `shown(self)` before it touches the screen.
class ScreenState : public QObject {
  Q_OBJECT
public:
  ScreenState(ScreenNavigation& navigation, const LanguageState& language);

  bool isShown() const;

protected:
  template <typename State>
  static bool shown(const QPointer<State>& self) {
    return self && self->isShown();
  }
  AppStrings strings() const;
  ScreenNavigation& navigation() const { return navigation_; }

private:
  ScreenNavigation& navigation_;
  const LanguageState& language_;
  quint64 routeId_ = 0;
};

// How the shell makes the state of a screen, named as in the route table ("LoginScreen").
// The shell hands what it makes to the page, which owns it.
struct ScreenStateFactory {
  QString screen;
  std::function<ScreenState*(const QVariant& routeArguments)> create;
};

}  // namespace tirva
