#pragma once

#include "app/shell/navigator.h"

#include <QHash>
#include <QList>

namespace tirva {

// A screen state that wants to know when its page is covered and uncovered again.
class RouteAware {
public:
  virtual ~RouteAware() = default;
  // Another page was pushed over this one.
  virtual void didPushNext() {}
  // The page above was popped: this one is visible again (screens refresh here).
  virtual void didPopNext() {}
};

// Tells subscribed screen states when their route is covered by a newly pushed route and
// uncovered after it is popped. Subscribers unsubscribe in their disposal.
class RouteObserver final : public NavigatorObserver {
public:
  void subscribe(RouteAware* subscriber, quint64 routeId);
  void unsubscribe(RouteAware* subscriber);

  void didPush(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route& old) override;
  void didPop(const Route& route, const Route* previous) override;

private:
  void notify(quint64 routeId, void (RouteAware::*event)());
  QHash<quint64, QList<RouteAware*>> subscribers_;
};

}  // namespace tirva
