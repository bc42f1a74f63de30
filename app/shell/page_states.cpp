/*
 * Hands a state over to its page: a ScreenState through its own keepWith(), another object by
 * making it the page's child.
 */
#include "app/shell/page_states.h"

#include "app/ui/screen_state.h"

#include <QQmlEngine>

namespace tirva {

void PageStates::keepWithPage(QObject* state, QObject* page) const {
  if (!state || !page) return;
  if (auto* screenState = qobject_cast<ScreenState*>(state)) {
    screenState->keepWith(page);
    return;
  }
  // Takes the state from the garbage collector, so that its lifetime follows the parent set next.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  state->setParent(page);
}

}  // namespace tirva
