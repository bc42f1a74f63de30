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

// What a state's coroutine holds instead of `this`. A state's coroutine is a static member (or a
// free function) that takes its state as `StateGuard<State> self`, so it has no `this` through
// which a member could be reached by mistake; after every await it asks `if (!self) co_return;`
// and only then goes on through `self->`. The guard turns false once the state is deleted or its
// screen has left the stack (a covered screen is still shown); a state without a screen of its
// own (a gate, a part a screen owns) only has to live. What the call needs from outside
// the state (services, which live longer) is copied into locals before the first await; what
// must happen even when the page went (a row written, a file stored) uses only those locals.
template <typename State>
class StateGuard {
public:
  // Implicit, so that a state starts its coroutine with `save(this, ...)`.
  StateGuard(State* state) : state_(state) {}

  explicit operator bool() const {
    if constexpr (requires(const State& state) { state.isShown(); })
      return state_ && state_->isShown();
    else
      return !state_.isNull();
  }
  State* operator->() const {
    Q_ASSERT(state_);  // reached after an await without asking first
    return state_.data();
  }
  State* get() const { return state_.data(); }
  // The state still lives, shown or not: the check before work that must finish after its
  // screen left the stack (a flag the page still asks, what the doctor confirmed).
  bool alive() const { return !state_.isNull(); }
  // Shown, and the state acts on the session: the check before a process-wide effect (a toast
  // of the window, a route change, a question, the session's patient). A covered screen is
  // shown but does not act. For states that answer `actsOnSession()`.
  bool actsOnSession() const { return static_cast<bool>(*this) && state_->actsOnSession(); }

private:
  QPointer<State> state_;
};

// The C++ half of one screen: the QML page shows it and forwards the user's actions. A screen
// counts as shown while the route it was opened for is on the navigation stack and the state is
// not disposed; every continuation after an await goes through a `StateGuard` before it touches
// the screen. The state lives as long as its page: when the page leaves for good, the shell runs
// the disposal once and the state goes with the page.
class ScreenState : public QObject {
  Q_OBJECT
public:
  ScreenState(ScreenNavigation& navigation, const LanguageState& language);

  bool isShown() const;
  // Shown, and its route is the top one (no other screen covers it).
  bool isTopRoute() const;

  // Runs `disposeState` the first time; later calls do nothing.
  void dispose();
  // Ties the state to `owner` (its page, or the item of an embedded component that made it):
  // it becomes the owner's child, and the owner's end disposes it once before it goes too.
  Q_INVOKABLE void keepWith(QObject* owner);
  bool isDisposed() const { return disposed_; }

protected:
  // What a state releases when its screen is removed for good, in this order: the listeners it
  // added to notifiers and state holders, its subscriptions and timers; then its controllers
  // (also those kept in lists and maps); then its route-observer subscription.
  virtual void disposeState() {}

  AppStrings strings() const;
  ScreenNavigation& navigation() const { return navigation_; }

private:
  ScreenNavigation& navigation_;
  const LanguageState& language_;
  quint64 routeId_ = 0;
  bool disposed_ = false;
};

// How the shell makes the state of a screen, named as in the route table ("LoginScreen"), from
// the arguments of the route it is opened for. The state lives and is disposed with its page.
struct ScreenStateFactory {
  QString screen;
  std::function<ScreenState*(const QVariant& routeArguments)> create;
};

}  // namespace tirva
