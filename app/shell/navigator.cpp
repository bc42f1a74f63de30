/*
 * Keeps the stack of routes and reports each change of it in a fixed order: the stack is changed
 * first, then the signal for that kind of change goes out, then changed(), then the observers are
 * called. Every new route goes through makeRoute(), which turns script values into plain ones and
 * gives the route an id of its own. The bottom route can be replaced but not popped, so after the
 * first push the stack does not become empty again.
 */
#include "app/shell/navigator.h"

#include "app/shell/route_table.h"

#include <QJSValue>

#include <algorithm>

namespace tirva {

namespace {

QVariant plainArguments(const QVariant& arguments) {
  return arguments.metaType() == QMetaType::fromType<QJSValue>()
             ? arguments.value<QJSValue>().toVariant()
             : arguments;
}

}  // namespace

Navigator::Navigator(QObject* parent) : QObject(parent) {}

void Navigator::addObserver(NavigatorObserver* observer) {
  observers_.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer) {
  std::erase(observers_, observer);
}

Route Navigator::makeRoute(const QString& name, const QVariant& arguments) {
  return Route{name, plainArguments(arguments), nextId_++};
}

QString Navigator::screenFor(const QString& name, const QVariant& arguments) const {
  // The conversion matters: the route table tests for a QVariantMap, and a script object becomes
  // one only through toVariant().
  return screenForRoute(name, plainArguments(arguments));
}

QString Navigator::pageFor(const QString& name, const QVariant& arguments) const {
  return pageForRoute(name, plainArguments(arguments));
}

void Navigator::push(const QString& name, const QVariant& arguments) {
  stack_.push_back(makeRoute(name, arguments));
  const Route* previous = stack_.size() > 1 ? &stack_[stack_.size() - 2] : nullptr;
  const Route route = stack_.back();
  emit pushed(name, route.arguments);
  emit changed();
  for (NavigatorObserver* observer : observers_) observer->didPush(route, previous);
}

void Navigator::replace(const QString& name, const QVariant& arguments) {
  if (stack_.empty()) {
    push(name, arguments);
    return;
  }
  const Route old = stack_.back();
  stack_.back() = makeRoute(name, arguments);
  // A copy, so that a slot which navigates during the signals cannot change what the observers are
  // told.
  const Route route = stack_.back();
  emit replacedTop(name, route.arguments);
  emit changed();
  for (NavigatorObserver* observer : observers_) observer->didReplace(route, old);
}

void Navigator::replaceAll(const QString& name, const QVariant& arguments) {
  if (stack_.empty()) {
    push(name, arguments);
    return;
  }
  const Route old = stack_.back();
  stack_.clear();
  stack_.push_back(makeRoute(name, arguments));
  const Route route = stack_.back();
  emit replacedAll(name, route.arguments);
  emit changed();
  for (NavigatorObserver* observer : observers_) observer->didReplace(route, old);
}

void Navigator::pushRemovingWhile(const QString& name, const QVariant& arguments,
                                  const std::function<bool(const Route&)>& remove) {
  // Counts from the top down and stops at the first route that `remove` refuses. The bottom route
  // is not offered to it: with A, B, C on the stack and a predicate that accepts all, count ends
  // at 2 and A stays.
  std::size_t count = 0;
  while (count + 1 < stack_.size() && remove(stack_[stack_.size() - 1 - count])) ++count;
  // With nothing to remove this is a plain push, so observers get didPush and not didReplace.
  if (count == 0) {
    push(name, arguments);
    return;
  }
  std::vector<Route> removed(stack_.end() - static_cast<std::ptrdiff_t>(count), stack_.end());
  stack_.resize(stack_.size() - count);
  stack_.push_back(makeRoute(name, arguments));
  const Route route = stack_.back();
  emit replacedRoutes(static_cast<int>(count), name, route.arguments);
  emit changed();
  // From the old top downwards, each removed route is reported as replaced by the same new one, so
  // an observer such as RouteObserver can drop what it holds for each.
  for (auto old = removed.rbegin(); old != removed.rend(); ++old) {
    for (NavigatorObserver* observer : observers_) observer->didReplace(route, *old);
  }
}

bool Navigator::hasRoute(quint64 id) const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [id](const Route& route) { return route.id == id; });
}

bool Navigator::pop() {
  if (stack_.size() < 2) return false;
  const Route route = stack_.back();
  stack_.pop_back();
  const Route* previous = &stack_.back();
  emit poppedTop();
  emit changed();
  for (NavigatorObserver* observer : observers_) observer->didPop(route, previous);
  return true;
}

}  // namespace tirva
