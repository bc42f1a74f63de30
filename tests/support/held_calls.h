#pragma once

#include "app/platform/base/async.h"

#include <memory>
#include <utility>

namespace tirva::test {

// Calls of a fake that the test holds open: while held, every call waits in `pass()` until the
// test releases them, so that a test can leave a page (or change what is stored) while its
// state's call is still running.
class HeldCalls {
public:
  void hold() {
    if (!gate_ || gate_->isSettled()) gate_ = std::make_shared<Settlement<void>>();
  }
  // Lets every waiting call go on; later calls pass at once.
  void release() {
    if (gate_) gate_->setDone();
  }
  int waiting() const { return waiting_; }

  // What a fake's call awaits first.
  QCoro::Task<> pass() {
    const std::shared_ptr<Settlement<void>> gate = gate_;
    if (!gate || gate->isSettled()) co_return;
    ++waiting_;
    co_await gate->wait();
    --waiting_;
  }

private:
  std::shared_ptr<Settlement<void>> gate_;
  int waiting_ = 0;
};

// Leaves a page as the shell does: its route goes, then its state is disposed and deleted. A
// test does this while a call of the state is held, then releases the call: nothing that runs
// afterwards may reach the deleted state (the AddressSanitizer build reports it if it does).
template <typename State, typename RemoveRoute>
void leavePage(std::unique_ptr<State>& state, RemoveRoute removeRoute) {
  removeRoute();
  state->dispose();
  state.reset();
}

}  // namespace tirva::test
