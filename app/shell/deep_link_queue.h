#pragma once

#include "app/shell/navigator.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tirva {

class Clock;

// True when `text`, trimmed and in lower case, starts with "tirva://".
bool isTirvaDeepLink(const QString& text);

// The deep links waiting to be handled, first in first out, and whether the home screen has
// been reached. The handler of the links (the drain) is wired in by its owner.
class DeepLinkQueue {
public:
  using Drain = std::function<void()>;

  // Appends the trimmed link and starts the drain; anything that is not a deep link is ignored.
  void enqueueDeepLink(const QString& text);
  // Queues every deep link among the launch arguments, in their order.
  void enqueueLaunchArguments(const QStringList& arguments);

  bool hasPending() const { return !pending_.isEmpty(); }
  QString takeNext() { return pending_.takeFirst(); }
  const QStringList& pending() const { return pending_; }

  bool homeReached() const { return homeReached_; }
  // Sets the flag and starts the drain.
  void markHomeReached();

  void setDrain(Drain drain) { drain_ = std::move(drain); }

private:
  void startDrain();

  QStringList pending_;
  bool homeReached_ = false;
  Drain drain_;
};

// Releases the deep-link queue once "/home" is pushed (a replacement does not count), after
// the current frame so the home screen is built first.
class HomeReachedObserver final : public NavigatorObserver {
public:
  HomeReachedObserver(DeepLinkQueue& queue, Clock& clock);
  ~HomeReachedObserver() override;

  void didPush(const Route& route, const Route* previous) override;

private:
  DeepLinkQueue& queue_;
  Clock& clock_;
  QObject context_;  // cancels a scheduled release when the observer goes away
};

}  // namespace tirva
