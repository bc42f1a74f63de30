/*
 * Ties a screen's state to the route that was current when it was made. The id taken then is
 * looked up on the navigation stack whenever someone asks if the screen is shown or on top; once
 * disposed, it is neither.
 */
#include "app/ui/screen_state.h"

#include "app/core/language_state.h"
#include "app/ui/screen_navigation.h"

#include <QQmlEngine>

namespace tirva {

ScreenState::ScreenState(ScreenNavigation& navigation, const LanguageState& language)
    : navigation_(navigation),
      language_(language),
      routeId_(navigation.current() ? navigation.current()->id : 0) {}

bool ScreenState::isShown() const {
  return !disposed_ && routeId_ != 0 && navigation_.hasRoute(routeId_);
}

bool ScreenState::isTopRoute() const {
  return isShown() && navigation_.current() && navigation_.current()->id == routeId_;
}

void ScreenState::dispose() {
  if (disposed_) return;
  // Set before the hook runs, so that a nested call returns at once.
  disposed_ = true;
  disposeState();
}

void ScreenState::keepWith(QObject* owner) {
  if (!owner) return;
  // Keeps the QML garbage collector from deleting the state, whose life now hangs on its parent.
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  setParent(owner);
  // An owner announces its end before it deletes its children, so the state is still whole.
  connect(owner, &QObject::destroyed, this, &ScreenState::dispose);
}

AppStrings ScreenState::strings() const {
  return AppStrings(language_.language());
}

}  // namespace tirva
