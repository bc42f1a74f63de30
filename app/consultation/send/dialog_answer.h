#pragma once

#include "app/platform/base/async.h"

#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace tirva {

// The one open question of a dialog. Asking again answers the open question with none; the
// first answer counts and later ones do nothing, so a button and a key that both answer send
// exactly one answer.
template <typename T>
class DialogAnswer {
public:
  bool isOpen() const { return pending_ != nullptr; }

  QCoro::Task<std::optional<T>> ask() {
    answer(std::nullopt);
    auto pending = std::make_shared<Settlement<std::optional<T>>>();
    pending_ = pending;
    co_return co_await pending->wait();
  }

  void answer(std::optional<T> value) {
    if (std::shared_ptr<Settlement<std::optional<T>>> pending = std::exchange(pending_, nullptr))
      pending->setValue(std::move(value));
  }

private:
  std::shared_ptr<Settlement<std::optional<T>>> pending_;
};

}  // namespace tirva
