#include "app/shell/page_states.h"

#include "app/ui/screen_state.h"

#include <QQmlEngine>

namespace tirva {

void PageStates::keepWithPage(QObject* state, QObject* page) const {
  if (!state || !page) return;
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  state->setParent(page);
  // A page announces its end before it deletes its children, so the state is still whole.
  if (auto* screenState = qobject_cast<ScreenState*>(state))
    connect(page, &QObject::destroyed, screenState, &ScreenState::dispose);
}

}  // namespace tirva
