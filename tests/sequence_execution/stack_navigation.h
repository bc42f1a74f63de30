/*
 * Keeps routes in a list whose last entry is the current one, so tests can follow where a screen
 * leads. New routes all enter through push, which numbers them upwards from 1, so hasRoute can
 * tell a closed route from a later one of the same name.
 */
#pragma once

#include "app/ui/screen_navigation.h"

#include <QList>

namespace tirva::test {

// A route stack as the shell's navigator keeps it, without the window.
class StackNavigation final : public ScreenNavigation {
public:
  void push(const QString& name, const QVariant& arguments = {}) override {
    stack_.append({name, arguments, ++lastId_});
  }
  void replace(const QString& name, const QVariant& arguments = {}) override {
    if (!stack_.isEmpty()) stack_.removeLast();
    push(name, arguments);
  }
  bool pop() override {
    // The bottom route cannot be popped, so current() is null only before the first push.
    if (stack_.size() < 2) return false;
    stack_.removeLast();
    return true;
  }
  void replaceAll(const QString& name, const QVariant& arguments = {}) override {
    stack_.clear();
    push(name, arguments);
  }
  // The bottom route is kept without asking remove about it.
  void pushRemovingWhile(const QString& name, const QVariant& arguments,
                         const std::function<bool(const Route&)>& remove) override {
    while (stack_.size() > 1 && remove(stack_.last())) stack_.removeLast();
    push(name, arguments);
  }
  // The pointer refers into the list and holds only until the stack changes.
  const Route* current() const override { return stack_.isEmpty() ? nullptr : &stack_.last(); }
  bool hasRoute(quint64 id) const override {
    return std::any_of(stack_.begin(), stack_.end(), [id](const Route& r) { return r.id == id; });
  }

private:
  QList<Route> stack_;
  quint64 lastId_ = 0;
};

}  // namespace tirva::test
