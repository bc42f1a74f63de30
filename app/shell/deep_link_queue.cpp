/*
 * Sorts launch arguments into links and refusals, holds both until the home screen is up and then
 * works them off one by one. Each enqueue and markHomeReached call the wired drain, and
 * DeepLinkDrain::drain decides whether a run may start. HomeReachedObserver opens the gate, which
 * then stays open for the life of the queue. Entries that arrive before a drain is wired stay
 * queued until the next trigger.
 */
#include "app/shell/deep_link_queue.h"

#include "app/core/outside_text.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

bool isTirvaDeepLink(const QString& text) {
  return text.trimmed().toLower().startsWith(QLatin1String("tirva://"));
}

QString deepLinkRefusalKey(DeepLinkRefusal refusal) {
  switch (refusal) {
    case DeepLinkRefusal::tooLong:
      return QStringLiteral("deepLink.refused.tooLong");
    case DeepLinkRefusal::characters:
      return QStringLiteral("deepLink.refused.characters");
    // Shares the return below, which also serves a value outside the enum.
    case DeepLinkRefusal::unreadable:
      break;
  }
  return QStringLiteral("deepLink.refused.unreadable");
}

LaunchLinks launchDeepLinks(const QStringList& arguments) {
  LaunchLinks launch;
  for (const QString& argument : arguments) {
    if (!isTirvaDeepLink(argument)) continue;
    const QString link = argument.trimmed();
    // Counted in UTF-8 bytes, as the channel sends them: "ü" is one character but two bytes.
    const qsizetype bytes = link.toUtf8().size();
    if (bytes > kMaxDeepLinkBytes) {
      logWarning(QStringLiteral("DeepLinkQueue: Launch link refused: %1 bytes, at most %2")
                     .arg(bytes)
                     .arg(kMaxDeepLinkBytes));
      launch.refused.append(DeepLinkRefusal::tooLong);
      continue;
    }
    if (containsRefusedCharacter(link)) {
      logWarning(QStringLiteral("DeepLinkQueue: Launch link refused: a control, format or "
                                "separator character among its %1 bytes")
                     .arg(bytes));
      launch.refused.append(DeepLinkRefusal::characters);
      continue;
    }
    launch.links.append(link);
  }
  return launch;
}

void DeepLinkQueue::enqueueDeepLink(const QString& text) {
  if (!isTirvaDeepLink(text)) return;
  pending_.append(text.trimmed());
  startDrain();
}

void DeepLinkQueue::enqueueRefusal(DeepLinkRefusal refusal) {
  refusals_.append(refusal);
  startDrain();
}

void DeepLinkQueue::enqueueLaunchLinks(const LaunchLinks& launch) {
  // Refusals go first, because once home has been reached each call may already start the run.
  for (const DeepLinkRefusal refusal : launch.refused) enqueueRefusal(refusal);
  for (const QString& link : launch.links) enqueueDeepLink(link);
}

std::optional<DeepLinkRefusal> DeepLinkQueue::takeRefusal() {
  if (refusals_.isEmpty()) return std::nullopt;
  return refusals_.takeFirst();
}

void DeepLinkQueue::markHomeReached() {
  homeReached_ = true;
  startDrain();
}

void DeepLinkQueue::startDrain() {
  if (drain_) drain_();
}

void DeepLinkDrain::drain(DeepLinkQueue& queue) {
  // Returning here loses nothing: reaching home triggers another call, and a run in progress finds
  // new entries in its own loop.
  if (!queue.homeReached() || draining_ || !queue.hasPending()) return;
  // Set before the call, because a QCoro task runs at once up to its first wait, and something
  // queued in that time calls drain again.
  draining_ = true;
  run(queue);  // runs on the event loop; the flag keeps a second run out until it ends
}

QCoro::Task<> DeepLinkDrain::run(DeepLinkQueue& queue) {
  try {
    while (queue.hasPending()) {
      // The continue asks for refusals again first, so takeNext is reached only when there are
      // none and pending_ therefore holds a link.
      if (const std::optional<DeepLinkRefusal> refusal = queue.takeRefusal()) {
        if (refuse_) refuse_(*refusal);
        continue;
      }
      co_await process_(queue.takeNext());
    }
  } catch (...) {
    // Nobody waits for this run, so an escaping error ends it here, in the log.
    logError(QStringLiteral("DeepLinkDrain: ") + describeError(std::current_exception()));
  }
  // Reset after an error too, or no later run could start. The failed link is already off the
  // queue; those behind it wait for the next trigger.
  draining_ = false;
}

HomeReachedObserver::HomeReachedObserver(DeepLinkQueue& queue, Clock& clock)
    : queue_(queue), clock_(clock) {}

HomeReachedObserver::~HomeReachedObserver() = default;

void HomeReachedObserver::didPush(const Route& route, const Route*) {
  releaseWhenHome(route);
}

void HomeReachedObserver::didReplace(const Route& route, const Route&) {
  releaseWhenHome(route);
}

void HomeReachedObserver::releaseWhenHome(const Route& route) {
  // Coming back to "/home" later schedules nothing, since the queue is already released.
  if (route.name != QLatin1String("/home") || queue_.homeReached()) return;
  clock_.singleShot(std::chrono::milliseconds(0), &context_, [this] { queue_.markHomeReached(); });
}

}  // namespace tirva
