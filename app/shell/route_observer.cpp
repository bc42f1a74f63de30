/*
 * Keeps a list of subscribers for each route id and turns the navigator's reports into calls to
 * the subscribers of the route directly below the one pushed or popped. A route that is popped or
 * replaced loses its list without a call, since the navigator does not give its id out again.
 */
#include "app/shell/route_observer.h"

namespace tirva {

void RouteObserver::subscribe(RouteAware* subscriber, quint64 routeId) {
  QList<RouteAware*>& list = subscribers_[routeId];
  if (!list.contains(subscriber)) list.append(subscriber);
}

void RouteObserver::unsubscribe(RouteAware* subscriber) {
  for (auto it = subscribers_.begin(); it != subscribers_.end();) {
    it->removeAll(subscriber);
    // erase() returns the entry after the erased one, so the walk stays valid and no empty list
    // remains.
    it = it->isEmpty() ? subscribers_.erase(it) : std::next(it);
  }
}

void RouteObserver::notify(quint64 routeId, void (RouteAware::*event)()) {
  // A copy: a subscriber may unsubscribe while it is told.
  const QList<RouteAware*> list = subscribers_.value(routeId);
  for (RouteAware* subscriber : list) (subscriber->*event)();
}

void RouteObserver::didPush(const Route&, const Route* previous) {
  if (previous) notify(previous->id, &RouteAware::didPushNext);
}

void RouteObserver::didReplace(const Route&, const Route& old) {
  subscribers_.remove(old.id);
}

void RouteObserver::didPop(const Route& route, const Route* previous) {
  subscribers_.remove(route.id);
  if (previous) notify(previous->id, &RouteAware::didPopNext);
}

}  // namespace tirva
