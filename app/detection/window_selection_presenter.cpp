#include "app/detection/window_selection_presenter.h"

#include "app/detection/window_selection_dialog_state.h"

#include <QMetaMethod>

namespace tirva {

bool WindowSelectionPresenter::hasHost() const {
  return isSignalConnected(QMetaMethod::fromSignal(&WindowSelectionPresenter::opened));
}

QCoro::Task<std::optional<WindowInfo>> WindowSelectionPresenter::choose(QList<WindowInfo> windows,
                                                                        QString message) {
  if (!hasHost()) co_return std::nullopt;
  // A closed dialog may still be fading out with its state: states go at the next opening.
  for (WindowSelectionDialogState* closed : findChildren<WindowSelectionDialogState*>()) {
    if (!closed->isOpen()) delete closed;
  }
  auto* state = new WindowSelectionDialogState(std::move(windows), std::move(message), this);
  emit opened(state);
  // The state closes with no choice when it goes away open, so this wait always ends.
  co_return co_await state->result();
}

}  // namespace tirva
