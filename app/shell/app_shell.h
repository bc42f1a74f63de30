#pragma once

#include "app/crash/crash_navigation_observer.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/route_observer.h"

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class Navigator;
class PreferencesStore;

// The root state of the app shell: puts the three navigator observers on the navigator in
// their order (route observer, home reached, crash breadcrumbs) and, after the first frame,
// starts the GDT import service in the file-watching automation modes. Its disposal takes the
// observers off the navigator again and runs the services' shutdown.
class AppShell {
public:
  using StartGdtImport = std::function<QCoro::Task<>()>;

  AppShell(Navigator& navigator, DeepLinkQueue& deepLinks, Clock& clock,
           PreferencesStore& preferences, StartGdtImport startGdtImport,
           std::function<void()> onDispose);
  ~AppShell();

  RouteObserver& routeObserver() { return routeObserver_; }

  // Run once after the first frame is on screen.
  QCoro::Task<> afterFirstFrame();

private:
  Navigator& navigator_;
  PreferencesStore& preferences_;
  StartGdtImport startGdtImport_;
  std::function<void()> onDispose_;
  RouteObserver routeObserver_;
  HomeReachedObserver homeReached_;
  CrashNavigationObserver crashBreadcrumbs_;
};

}  // namespace tirva
