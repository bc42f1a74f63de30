#pragma once

#include "app/shell/navigator.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// True when `text`, trimmed and in lower case, starts with "tirva://".
bool isTirvaDeepLink(const QString& text);

// The longest link a start takes, in UTF-8 bytes: more is no link a practice system writes.
inline constexpr qsizetype kMaxDeepLinkBytes = 16 * 1024;

// Why a link was refused before it was read; the running instance tells the user.
enum class DeepLinkRefusal {
  tooLong,     // longer than kMaxDeepLinkBytes
  characters,  // holds a character refused from outside (a line break, a control or format
               // character, see isRefusedOutsideCharacter): a line break would split it into
               // two requests of the channel
  unreadable,  // a request of the channel that is no link (another program wrote it)
};
// The translation key of the text that says why.
QString deepLinkRefusalKey(DeepLinkRefusal refusal);

// The deep links among the launch arguments, trimmed, in their order, and the refusals of those
// that are too long or hold a refused character (logged with their length only).
struct LaunchLinks {
  QStringList links;
  QList<DeepLinkRefusal> refused;
};
LaunchLinks launchDeepLinks(const QStringList& arguments);

// The deep links waiting to be handled, first in first out, and whether the home screen has
// been reached. The handler of the links (the drain) is wired in by its owner.
class DeepLinkQueue {
public:
  using Drain = std::function<void()>;

  // Appends the trimmed link and starts the drain; anything that is not a deep link is ignored.
  void enqueueDeepLink(const QString& text);
  // Appends a refused link, for the drain to tell the user, and starts the drain.
  void enqueueRefusal(DeepLinkRefusal refusal);
  // Queues the launch's deep links (launchDeepLinks), in their order, and its refusals.
  void enqueueLaunchLinks(const LaunchLinks& launch);

  bool hasPending() const { return !pending_.isEmpty() || !refusals_.isEmpty(); }
  // The next refusal, while there is one; the drain tells those before it reads the links.
  std::optional<DeepLinkRefusal> takeRefusal();
  QString takeNext() { return pending_.takeFirst(); }
  const QStringList& pending() const { return pending_; }

  bool homeReached() const { return homeReached_; }
  // Sets the flag and starts the drain.
  void markHomeReached();

  void setDrain(Drain drain) { drain_ = std::move(drain); }

private:
  void startDrain();

  QStringList pending_;
  QList<DeepLinkRefusal> refusals_;
  bool homeReached_ = false;
  Drain drain_;
};

// Works the queue off one link at a time, each only after the previous one has been handled;
// links that arrive meanwhile join the same run. A refusal is told (`refuse`) before the next
// link is read. A second drain while one runs does nothing.
class DeepLinkDrain {
public:
  using Process = std::function<QCoro::Task<>(QString link)>;
  using Refuse = std::function<void(DeepLinkRefusal refusal)>;

  DeepLinkDrain(Process process, Refuse refuse)
      : process_(std::move(process)), refuse_(std::move(refuse)) {}

  // Starts a run once the home screen has been reached; `queue` outlives the run.
  void drain(DeepLinkQueue& queue);
  bool isDraining() const { return draining_; }

private:
  QCoro::Task<> run(DeepLinkQueue& queue);

  Process process_;
  Refuse refuse_;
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
