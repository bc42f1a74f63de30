#pragma once

#include "app/platform/base/async.h"
#include "app/ui/dialog_host.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The one outcome of a dialog state: the first close counts. Shared with the callers waiting
// for it, so that it outlives the state, which its dialog owns; a state that goes away open
// closes without a choice.
template <typename T>
class DialogOutcome {
public:
  ~DialogOutcome() { close(std::nullopt); }

  bool isOpen() const { return open_; }
  // False when the dialog had closed already.
  bool close(std::optional<T> choice) {
    if (!open_) return false;
    open_ = false;
    settlement_->setValue(std::move(choice));
    return true;
  }
  // Eager: it holds the settlement from its call on.
  QCoro::Task<std::optional<T>> result() {
    const auto settlement = settlement_;
    co_return co_await settlement->wait();
  }

private:
  bool open_ = true;
  std::shared_ptr<Settlement<std::optional<T>>> settlement_ =
      std::make_shared<Settlement<std::optional<T>>>();
};

// Opens the dialog of `state` (a state with `result()`) over `dialogs` and waits for its choice.
// None when no window shows dialogs; the state is then deleted here.
template <typename T, typename State>
QCoro::Task<std::optional<T>> chooseInDialog(DialogHost& dialogs, State* state,
                                             const QString& qmlFile) {
  QCoro::Task<std::optional<T>> chosen = state->result();
  if (!dialogs.showDialog(state, qmlFile)) {
    delete state;
    co_return std::nullopt;
  }
  co_return co_await std::move(chosen);
}

}  // namespace tirva
