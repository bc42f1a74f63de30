/*
 * Reports route changes as "from" and "to" names, with a pop running from the closed route back to
 * the one beneath it. A missing neighbour counts as an empty name, so a first push reads " ->
 * home".
 */
#include "app/crash/crash_navigation_observer.h"

#include "app/crash/crash_reporting.h"

namespace tirva {

namespace {

QString nameOf(const Route* route) {
  return route ? route->name : QString();
}

}  // namespace

void CrashNavigationObserver::didPush(const Route& route, const Route* previous) {
  recordNavigationBreadcrumb(nameOf(previous), route.name);
}

void CrashNavigationObserver::didReplace(const Route& route, const Route& old) {
  recordNavigationBreadcrumb(old.name, route.name);
}

void CrashNavigationObserver::didPop(const Route& route, const Route* previous) {
  recordNavigationBreadcrumb(route.name, nameOf(previous));
}

}  // namespace tirva
