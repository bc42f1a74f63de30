#pragma once

#include "app/shell/navigator.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// True when `text`, trimmed and in lower case, starts with "tirva://".
bool isTirvaDeepLink(const QString& text);

// The longest link a start takes, in UTF-8 bytes: more is no link a practice system writes.
inline constexpr qsizetype kMaxDeepLinkBytes = 16 * 1024;

// The deep links among the launch arguments, trimmed, in their order; a longer one is refused
// with a log line that gives only its length.
QStringList launchDeepLinks(const QStringList& arguments);

// The deep links waiting to be handled, first in first out, and whether the home screen has
// been reached. The handler of the links (the drain) is wired in by its owner.
class DeepLinkQueue {
public:
  using Drain = std::function<void()>;

  // Appends the trimmed link and starts the drain; anything that is not a deep link is ignored.
  void enqueueDeepLink(const QString& text);
  // Queues every deep link among the launch arguments (launchDeepLinks), in their order.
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

// Works the queue off one link at a time, each only after the previous one has been handled;
// links that arrive meanwhile join the same run. A second drain while one runs does nothing.
class DeepLinkDrain {
public:
  using Process = std::function<QCoro::Task<>(QString link)>;

  explicit DeepLinkDrain(Process process) : process_(std::move(process)) {}

  // Starts a run once the home screen has been reached; `queue` outlives the run.
  void drain(DeepLinkQueue& queue);
  bool isDraining() const { return draining_; }

private:
  QCoro::Task<> run(DeepLinkQueue& queue);

  Process process_;
  bool draining_ = false;
};

// Releases the deep-link queue once "/home" is shown, pushed or in place of another route (the
// sign-in gate and the second factor reach it by replacement), after the current frame so the
// home screen is built first.
class HomeReachedObserver final : public NavigatorObserver {
public:
  HomeReachedObserver(DeepLinkQueue& queue, Clock& clock);
  ~HomeReachedObserver() override;

  void didPush(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route& old) override;

private:
  void releaseWhenHome(const Route& route);

  DeepLinkQueue& queue_;
  Clock& clock_;
  QObject context_;  // cancels a scheduled release when the observer goes away
};

}  // namespace tirva
