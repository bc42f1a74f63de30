#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace tirva {

// One entry of the navigation stack. `id` tells two openings of the same route apart.
struct Route {
  QString name;
  QVariant arguments;
  quint64 id = 0;
};

// Watches the navigation; called after each change, in the order observers were added.
class NavigatorObserver {
public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(const Route& /*route*/, const Route* /*previous*/) {}
  virtual void didReplace(const Route& /*route*/, const Route& /*old*/) {}
  virtual void didPop(const Route& /*route*/, const Route* /*previous*/) {}
};

// What screens and services see of the shell's navigator: a stack of named routes. Screens
// open other screens by route name through it, never by including them.
class ScreenNavigation {
public:
  virtual ~ScreenNavigation() = default;

  virtual void push(const QString& name, const QVariant& arguments = {}) = 0;
  // The current route is removed and the new one takes its place.
  virtual void replace(const QString& name, const QVariant& arguments = {}) = 0;
  // Removes the current route; the first route is never popped.
  virtual bool pop() = 0;
  // Empties the stack and shows `name` alone; observers see it as a replacement of the top.
  virtual void replaceAll(const QString& name, const QVariant& arguments = {}) = 0;
  // Removes routes from the top as long as `remove` accepts them (never the first route), then
  // pushes `name`: one change, so no removed route's page is shown on the way. Observers see
  // each removed route replaced by the new one, or a push when none was removed.
  virtual void pushRemovingWhile(const QString& name, const QVariant& arguments,
                                 const std::function<bool(const Route&)>& remove) = 0;

  virtual const Route* current() const = 0;
  // Whether the route opened with `id` is still on the stack (its screen is still shown).
  virtual bool hasRoute(quint64 id) const = 0;
};

}  // namespace tirva
